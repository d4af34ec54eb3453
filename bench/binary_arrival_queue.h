// The library's queue before the two-level one, kept for comparison: a
// binary heap of every arrival's key (distance bits << 32 | arrival number),
// with the node of each arrival in a table beside it.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "network/node_index.h"
#include "paths/float_bits.h"

namespace bench {
using viapath::NodeIndex;
using viapath::bitsOf;
using viapath::floatOf;

class BinaryArrivalQueue {
public:
    struct Entry {
        NodeIndex node;
        float distance;
    };

    // An empty queue over heap[1 .. capacity] and nodeOf[0 .. capacity).
    BinaryArrivalQueue(std::uint64_t* heap, NodeIndex* nodeOf, std::size_t capacity)
        : heap_(heap), nodeOf_(nodeOf), capacity_(capacity) {}

    bool empty() const { return size_ == 0; }

    // Queues `node` behind every entry of the same distance. Needs room for
    // one more arrival, and a distance >= 0.
    void push(NodeIndex node, float distance) {
        assert(arrivals_ < capacity_ && distance >= 0.0f);
        nodeOf_[arrivals_] = node;
        const std::uint64_t key = (std::uint64_t{bitsOf(distance)} << 32) | arrivals_++;
        std::uint64_t* const heap = heap_;
        std::size_t at = ++size_;
        for (; at > 1 && heap[at / 2] > key; at /= 2) heap[at] = heap[at / 2];
        heap[at] = key;
    }

    // Removes and returns the entry with the smallest key. Needs !empty().
    template <class Hint>
    Entry pop(const Hint&) {
        assert(size_ > 0);
        std::uint64_t* const heap = heap_;
        const std::uint64_t top = heap[1];
        const std::uint64_t last = heap[size_--];
        std::size_t at = 1;
        for (;;) {
            std::size_t child = at * 2;
            if (child < size_) {
                child += heap[child + 1] < heap[child];
            } else if (child > size_) {
                break;
            }
            if (last <= heap[child]) break;
            heap[at] = heap[child];
            at = child;
        }
        heap[at] = last;
        return Entry{nodeOf_[static_cast<std::uint32_t>(top)],
                     floatOf(static_cast<std::uint32_t>(top >> 32))};
    }

    // The nodes most likely to come out next: k = 0 is the top, 1 and 2 its
    // children (one of them most often next but one). k < likelyNextCount().
    std::size_t likelyNextCount() const { return size_ < 3 ? size_ : 3; }
    NodeIndex likelyNext(std::size_t k) const {
        assert(k < likelyNextCount());
        return nodeOf_[static_cast<std::uint32_t>(heap_[k + 1])];
    }

private:
    std::uint64_t* heap_;  // heap_[1 .. size_]; heap_[0] unused
    NodeIndex* nodeOf_;    // the node of each arrival number
    std::size_t capacity_;
    std::size_t size_ = 0;
    std::uint32_t arrivals_ = 0;
};

// The arrays of a search's queue, kept from one search to the next.
class BinaryArrivalQueueMemory {
public:
    // Room for `arrivals` pushes into one queue, grown by an eighth more than
    // asked. Throws std::bad_alloc with the old room kept.
    void reserve(std::size_t arrivals) {
        if (heap_ && arrivals <= capacity_) return;
        allocate(arrivals);
    }
    std::size_t capacity() const { return capacity_; }
    // An empty queue over these arrays (one at a time).
    BinaryArrivalQueue open(float) { return BinaryArrivalQueue(heap_.get(), nodeOf_.get(), capacity_); }

private:
    void allocate(std::size_t capacity) {
        heap_.reset(new std::uint64_t[capacity + 1]);
        nodeOf_.reset(new NodeIndex[capacity]);
        capacity_ = capacity;
    }

    // Left uninitialised: a push writes each entry before anything reads it,
    // and pages never reached cost nothing.
    std::unique_ptr<std::uint64_t[]> heap_;
    std::unique_ptr<NodeIndex[]> nodeOf_;
    std::size_t capacity_ = 0;
};

}  // namespace bench
