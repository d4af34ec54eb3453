// The library's queue before the two-level one, kept for comparison: a
// binary heap (the library's KeyHeap) of every arrival's key (distance bits
// << 32 | arrival number), with the node of each arrival in a table beside it.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "network/node_index.h"
#include "paths/float_bits.h"
#include "paths/key_heap.h"

namespace bench {

class BinaryArrivalQueue {
public:
    struct Entry {
        viapath::NodeIndex node;
        float distance;
    };

    // An empty queue over heap[1 .. capacity] and nodeOf[0 .. capacity).
    BinaryArrivalQueue(std::uint64_t* heap, viapath::NodeIndex* nodeOf, std::size_t capacity)
        : heap_(heap), nodeOf_(nodeOf), capacity_(capacity) {}

    bool empty() const { return heap_.empty(); }

    // Queues `node` behind every entry of the same distance. Needs room for
    // one more arrival, and a distance >= 0.
    void push(viapath::NodeIndex node, float distance) {
        assert(arrivals_ < capacity_ && distance >= 0.0f);
        nodeOf_[arrivals_] = node;
        heap_.push((std::uint64_t{viapath::bitsOf(distance)} << 32) | arrivals_++);
    }

    // Removes and returns the entry with the smallest key. Needs !empty().
    template <class Hint>
    Entry pop(const Hint&) {
        const std::uint64_t top = heap_.pop();
        return Entry{nodeOf_[static_cast<std::uint32_t>(top)],
                     viapath::floatOf(static_cast<std::uint32_t>(top >> 32))};
    }

    // The nodes most likely to come out next: k = 0 is the top, 1 and 2 its
    // children (one of them most often next but one). k < likelyNextCount().
    std::size_t likelyNextCount() const { return heap_.size() < 3 ? heap_.size() : 3; }
    viapath::NodeIndex likelyNext(std::size_t k) const {
        assert(k < likelyNextCount());
        return nodeOf_[static_cast<std::uint32_t>(heap_.at(k + 1))];
    }

private:
    viapath::KeyHeap<1> heap_;
    viapath::NodeIndex* nodeOf_;  // the node of each arrival number
    std::size_t capacity_;
    std::uint32_t arrivals_ = 0;
};

// The arrays of a search's queue, kept from one search to the next.
class BinaryArrivalQueueMemory {
public:
    void reserve(std::size_t arrivals) {
        if (heap_ && arrivals <= capacity_) return;
        heap_.reset(new std::uint64_t[arrivals + 1]);
        nodeOf_.reset(new viapath::NodeIndex[arrivals]);
        capacity_ = arrivals;
    }
    // An empty queue over these arrays (one at a time).
    BinaryArrivalQueue open(float, const float*) {
        return BinaryArrivalQueue(heap_.get(), nodeOf_.get(), capacity_);
    }

private:
    // Left uninitialised: a push writes each entry before anything reads it.
    std::unique_ptr<std::uint64_t[]> heap_;
    std::unique_ptr<viapath::NodeIndex[]> nodeOf_;
    std::size_t capacity_ = 0;
};

}  // namespace bench
