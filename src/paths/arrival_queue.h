// The search's queue: nodes keyed by distance and, among equal distances, by
// arrival (the order in which they were pushed). The key is one 64-bit number,
// distance bits << 32 | arrival number, which orders like the pair because
// non-negative floats order like their bits; keys are unique, so any correct
// priority queue of them gives the same order. There is no decrease-key: a
// node improved again is pushed again, and the caller skips keys that are no
// longer its node's distance.
//
// Two levels, because a binary heap of every waiting arrival spends most of a
// pop in its sift-down chain:
// - distance buckets of a fixed width, a ring of them beyond the ones loaded:
//   an arrival there waits in its bucket's list, pushed in O(1);
// - a binary heap of the keys of the loaded buckets, the nearest ones, topped
//   up a whole bucket at a time so that it holds a few keys at least while
//   more wait: its next few are the nodes settled next, across bucket
//   boundaries, for the caller's look-ahead;
// - an overflow heap for arrivals beyond the ring (a long arc, or a width
//   chosen too small), which is merged in bucket by bucket when they are
//   reached.
// The bucket of a distance only grows with it, so every key of a bucket is
// below every key of a later one; within the loaded buckets the heap orders
// by the whole key. The width is a matter of speed only: any width gives the
// same order.
//
// Its room is bounded by the nodes, not the arcs: when every arrival record
// is taken, the arrivals that are no longer their node's distance (a later
// push improved the node, and the search would skip them) are dropped and the
// rest renumbered in arrival order, so that their keys keep their order and
// stay below every later one. A node has one current arrival at most, so
// room for the nodes always leaves room after that; room for half as many
// again bounds its cost to a few steps per push.
//
// The queue is a small value over arrays owned by an ArrivalQueueMemory: a
// search keeps it in a local variable, so that its counters stay in registers
// (through a member, every store of a distance or a predecessor could alias
// them).
#pragma once

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "network/node_index.h"
#include "paths/float_bits.h"
#include "paths/key_heap.h"

namespace viapath {

namespace queue_detail {

// The ring's bit set of used buckets, in words of the machine's width: 64-bit
// words on a 32-bit machine would take two registers and a library call to
// find a bit.
using Word = std::size_t;
constexpr unsigned kWordBits = sizeof(Word) * 8;

inline std::uint32_t lowestSetBit(Word bits) {
    return static_cast<std::uint32_t>(sizeof(Word) == 8 ? __builtin_ctzll(bits)
                                                        : __builtin_ctz(bits));
}

// What the queue keeps of an arrival: its node, and while it waits in a
// bucket its distance bits and the next arrival of the same bucket.
struct Arrival {
    NodeIndex node;
    std::uint32_t bits;
    std::uint32_t next;
};

}  // namespace queue_detail

class ArrivalQueue {
public:
    static constexpr unsigned kRingBits = 12;
    static constexpr std::uint32_t kRing = 1u << kRingBits;
    // Buckets of a 256th of the typical arc: the ring reaches 16 arcs ahead.
    static constexpr float kBucketsPerArc = 256.0f;

    struct Entry {
        NodeIndex node;
        float distance;
    };
    struct Arrays {
        queue_detail::Arrival* arrivals;  // capacity long
        std::uint64_t* keys;              // capacity + 2 long: both heaps
        std::uint32_t* head;              // kRing long: valid where `used` says
        queue_detail::Word* used;         // kRing / kWordBits long, all clear
        std::size_t capacity;
    };

    // An empty queue over `arrays`, with buckets sized for arcs of about
    // `typicalArcLength`. `distance` (by node) tells which arrivals are still
    // their node's distance; without it the arrays need room for every push.
    ArrivalQueue(const Arrays& arrays, float typicalArcLength, const float* distance)
        : a_(arrays),
          near_(arrays.keys),
          far_(arrays.keys + arrays.capacity + 1),
          perDistance_(bucketsPerDistance(typicalArcLength)),
          distance_(distance) {}

    bool empty() const { return near_.empty() && waiting_ == 0 && far_.empty(); }

    // Queues `node` behind every entry of the same distance. Needs a
    // distance >= 0, and room for one more arrival: capacity for every push,
    // or, with the distances (distance[node] already `distance`), more than
    // the nodes with a current arrival.
    void push(NodeIndex node, float distance) {
        assert(distance >= 0.0f);
        if (__builtin_expect(arrivals_ == a_.capacity, 0)) {
            const Counts left = withoutSuperseded(
                a_.arrivals, a_.keys, a_.head, a_.used, a_.capacity, distance_, perDistance_,
                Counts{arrivals_, waiting_, loaded_, near_.size(), far_.size()});
            arrivals_ = left.arrivals;
            waiting_ = left.waiting;
            near_ = KeyHeap<1>(a_.keys, left.nearKeys);
            far_ = KeyHeap<-1>(a_.keys + a_.capacity + 1, left.farKeys);
            assert(arrivals_ < a_.capacity);
        }
        const std::uint32_t arrival = arrivals_++;
        queue_detail::Arrival& record = a_.arrivals[arrival];
        record.node = node;
        place(arrival, bitsOf(distance), bucketOf(distance));
    }

    // Removes and returns the entry with the smallest key, and calls
    // hint.upcoming(v) for the nodes it brings into the heap. Needs !empty().
    template <class Hint>
    Entry pop(const Hint& hint) {
        assert(!empty());
        if (near_.empty()) loadNextBucket(hint);
        const std::uint64_t top = near_.pop();
        while (near_.size() < kLookAhead && (waiting_ > 0 || !far_.empty())) loadNextBucket(hint);
        return Entry{a_.arrivals[static_cast<std::uint32_t>(top)].node,
                     floatOf(static_cast<std::uint32_t>(top >> 32))};
    }

    // The nodes most likely to come out next: k = 0 is the top, 1 and 2 its
    // children (one of them most often next but one). k < likelyNextCount().
    std::size_t likelyNextCount() const { return near_.size() < 3 ? near_.size() : 3; }
    NodeIndex likelyNext(std::size_t k) const {
        assert(k < likelyNextCount());
        return a_.arrivals[static_cast<std::uint32_t>(near_.at(k + 1))].node;
    }

private:
    static constexpr std::uint32_t kEndOfBucket = 0xFFFFFFFFu;
    // Marks an arrival kept by dropSuperseded(); no arrival number reaches it.
    static constexpr std::uint32_t kCurrent = 0xFFFFFFFEu;
    // Below 2^31, so that a distance converts to its bucket in one signed
    // conversion (an unsigned one takes several instructions on i686).
    static constexpr std::int32_t kLastBucket = 2000000000;
    static constexpr unsigned kWordBits = queue_detail::kWordBits;
    // Keys kept in the heap while more wait: enough for the look-ahead to
    // reach a few settles ahead.
    static constexpr std::size_t kLookAhead = 6;

    static float bucketsPerDistance(float typicalArcLength) {
        const float per = kBucketsPerArc / typicalArcLength;
        return per > 0.0f && per < 1e30f ? per : 1.0f;
    }
    static std::uint64_t keyOf(std::uint32_t bits, std::uint32_t arrival) {
        return (std::uint64_t{bits} << 32) | arrival;
    }
    std::uint32_t bucketOf(float distance) const {
        const float scaled = distance * perDistance_;
        const std::int32_t bucket = scaled < static_cast<float>(kLastBucket)
                                        ? static_cast<std::int32_t>(scaled)
                                        : kLastBucket;
        return static_cast<std::uint32_t>(bucket);
    }
    std::uint32_t bucketOfKey(std::uint64_t key) const {
        return bucketOf(floatOf(static_cast<std::uint32_t>(key >> 32)));
    }

    // Puts arrival `arrival` (its node recorded) of distance bits `bits` and
    // bucket `bucket` where it waits. Forced inline: dropSuperseded() calls
    // it too, and push() as a call measured a few percent slower.
    __attribute__((always_inline)) void place(std::uint32_t arrival, std::uint32_t bits,
                                              std::uint32_t bucket) {
        if (bucket <= loaded_) {
            near_.push(keyOf(bits, arrival));
        } else if (bucket - loaded_ < kRing) {
            queue_detail::Arrival& record = a_.arrivals[arrival];
            const std::uint32_t slot = bucket & (kRing - 1);
            queue_detail::Word& word = a_.used[slot / kWordBits];
            const queue_detail::Word mask = queue_detail::Word{1} << (slot % kWordBits);
            record.bits = bits;
            record.next = (word & mask) ? a_.head[slot] : kEndOfBucket;
            a_.head[slot] = arrival;
            word |= mask;
            ++waiting_;
        } else {
            far_.push(keyOf(bits, arrival));
        }
    }

    // Drops the arrivals that are no longer their node's distance and
    // renumbers the others 0, 1, ... in arrival order, each where it waited
    // (loaded_ stays). Linear in the capacity.
    void dropSuperseded() {
        assert(distance_ != nullptr);
        queue_detail::Arrival* const records = a_.arrivals;
        std::uint64_t* const keys = a_.keys;
        // The waiting keys: the near heap's at keys[1 ..], the overflow's at
        // the back, and the ring's written into the gap between them (the
        // three together are fewer than the arrivals, and so fit).
        std::size_t front = near_.size();
        for (std::uint32_t slot = 0; slot < kRing; ++slot) {
            const queue_detail::Word mask = queue_detail::Word{1} << (slot % kWordBits);
            if (!(a_.used[slot / kWordBits] & mask)) continue;
            for (std::uint32_t arrival = a_.head[slot]; arrival != kEndOfBucket;
                 arrival = records[arrival].next)
                keys[++front] = keyOf(records[arrival].bits, arrival);
        }
        // Then marks the current ones among them, and keeps those in order.
        for (std::uint32_t arrival = 0; arrival < arrivals_; ++arrival) records[arrival].next = 0;
        const auto mark = [this, records](std::uint64_t key) {
            queue_detail::Arrival& record = records[static_cast<std::uint32_t>(key)];
            const auto bits = static_cast<std::uint32_t>(key >> 32);
            if (bitsOf(distance_[record.node]) != bits) return;
            record.bits = bits;
            record.next = kCurrent;
        };
        for (std::size_t k = 1; k <= front; ++k) mark(keys[k]);
        for (std::size_t k = 1; k <= far_.size(); ++k) mark(far_.at(k));
        std::uint32_t kept = 0;
        for (std::uint32_t arrival = 0; arrival < arrivals_; ++arrival)
            if (records[arrival].next == kCurrent) records[kept++] = records[arrival];
        near_ = KeyHeap<1>(keys);
        far_ = KeyHeap<-1>(keys + a_.capacity + 1);
        std::fill(a_.used, a_.used + kRing / kWordBits, queue_detail::Word{0});
        waiting_ = 0;
        for (arrivals_ = 0; arrivals_ < kept; ++arrivals_) {
            const std::uint32_t bits = records[arrivals_].bits;
            place(arrivals_, bits, bucketOf(floatOf(bits)));
        }
    }

    // dropSuperseded() out of line, on a queue over the same arrays rebuilt
    // from the search's one field by field: a call on the search's own
    // queue, or with it whole, would keep its counters out of registers.
    struct Counts {
        std::uint32_t arrivals, waiting, loaded;
        std::size_t nearKeys, farKeys;
    };
    __attribute__((noinline, cold)) static Counts withoutSuperseded(
        queue_detail::Arrival* arrivals, std::uint64_t* keys, std::uint32_t* head,
        queue_detail::Word* used, std::size_t capacity, const float* distance,
        float perDistance, Counts counts) {
        ArrivalQueue queue({arrivals, keys, head, used, capacity}, 1.0f, distance);
        queue.perDistance_ = perDistance;
        queue.arrivals_ = counts.arrivals;
        queue.waiting_ = counts.waiting;
        queue.loaded_ = counts.loaded;
        queue.near_ = KeyHeap<1>(keys, counts.nearKeys);
        queue.far_ = KeyHeap<-1>(keys + capacity + 1, counts.farKeys);
        queue.dropSuperseded();
        return Counts{queue.arrivals_, queue.waiting_, queue.loaded_, queue.near_.size(),
                      queue.far_.size()};
    }

    // Loads the nearest bucket after loaded_ that holds arrivals, from the
    // ring and from the overflow heap, into the heap.
    template <class Hint>
    void loadNextBucket(const Hint& hint) {
        std::uint32_t next = waiting_ > 0 ? loaded_ + nearestUsedSlotAhead()
                                          : static_cast<std::uint32_t>(kLastBucket);
        if (!far_.empty()) next = std::min(next, bucketOfKey(far_.top()));
        loaded_ = next;
        // The ring holds buckets within kRing after the old loaded_ only, so
        // this slot holds bucket `next` alone.
        const std::uint32_t slot = next & (kRing - 1);
        queue_detail::Word& word = a_.used[slot / kWordBits];
        const queue_detail::Word mask = queue_detail::Word{1} << (slot % kWordBits);
        if (word & mask) {
            word &= ~mask;
            for (std::uint32_t arrival = a_.head[slot]; arrival != kEndOfBucket;) {
                const queue_detail::Arrival& record = a_.arrivals[arrival];
                hint.upcoming(record.node);
                near_.push(keyOf(record.bits, arrival));
                --waiting_;
                arrival = record.next;
            }
        }
        while (!far_.empty() && bucketOfKey(far_.top()) == next) {
            const std::uint64_t key = far_.pop();
            hint.upcoming(a_.arrivals[static_cast<std::uint32_t>(key)].node);
            near_.push(key);
        }
    }

    // 1 .. kRing - 1: how far after loaded_ the nearest used slot is. Needs
    // waiting_ > 0.
    std::uint32_t nearestUsedSlotAhead() const {
        const std::uint32_t start = (loaded_ + 1) & (kRing - 1);
        std::uint32_t word = start / kWordBits;
        queue_detail::Word bits = a_.used[word] & (~queue_detail::Word{0} << (start % kWordBits));
        while (bits == 0) {
            word = (word + 1) % (kRing / kWordBits);
            bits = a_.used[word];
        }
        const auto slot = word * kWordBits + queue_detail::lowestSetBit(bits);
        return (slot - loaded_) & (kRing - 1);
    }

    Arrays a_;
    KeyHeap<1> near_;   // the loaded buckets
    KeyHeap<-1> far_;   // beyond the ring
    float perDistance_;               // buckets per unit of distance
    std::uint32_t loaded_ = 0;        // the heap holds every arrival of buckets <= this
    std::uint32_t waiting_ = 0;       // arrivals in the ring
    std::uint32_t arrivals_ = 0;
    const float* distance_;  // by node; null: no arrival is ever dropped
};

// The arrays of a search's queue, kept from one search to the next.
class ArrivalQueueMemory {
public:
    // The scratch of one arrival: its record and its heap slot.
    static constexpr std::size_t kBytesPerArrival =
        sizeof(queue_detail::Arrival) + sizeof(std::uint64_t);

    // The arrivals a search needs room for over `nodes` nodes and `arcs`
    // arcs: one per arc at most (an arc improves its target only when its own
    // node is settled, which happens once), and no more than the nodes and
    // half as many again, since superseded arrivals are dropped when the
    // room runs out.
    static std::size_t arrivalsFor(std::size_t nodes, std::size_t arcs) {
        if (arcs <= nodes) return arcs;
        return nodes + std::min(arcs - nodes, nodes / 2 + 64);  // cannot wrap
    }

    // Room for `arrivals` pushes into one queue, grown by an eighth more than
    // asked. Throws std::bad_alloc with the old room kept.
    void reserve(std::size_t arrivals);
    std::size_t capacity() const { return capacity_; }
    // An empty queue over these arrays (one at a time), its buckets sized for
    // arcs of about `typicalArcLength`. With `distance` (the search's, by
    // node) it drops superseded arrivals when its room runs out; without,
    // it needs room for every push.
    ArrivalQueue open(float typicalArcLength, const float* distance = nullptr);

private:
    void allocate(std::size_t capacity);

    // Left uninitialised: a push writes each entry before anything reads it,
    // and pages never reached cost nothing.
    std::unique_ptr<queue_detail::Arrival[]> arrivals_;
    std::unique_ptr<std::uint64_t[]> keys_;
    std::size_t capacity_ = 0;
    std::uint64_t noKeys_[2] = {};  // the heaps' root before any reserve()
    std::array<std::uint32_t, ArrivalQueue::kRing> head_;
    std::array<queue_detail::Word, ArrivalQueue::kRing / queue_detail::kWordBits> used_;
};

}  // namespace viapath
