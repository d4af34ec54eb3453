#include "paths/search.h"

#include <algorithm>
#include <utility>

#include "paths/float_bits.h"

namespace viapath {

void ShortestPathSearch::reserve(const SearchGraph& graph) {
    const std::size_t arcs = graph.arcCount();
    if (heap_ && arcs <= arcCapacity_) return;
    std::unique_ptr<std::uint64_t[]> heap(new std::uint64_t[arcs + 1]);
    std::unique_ptr<NodeIndex[]> arrivals(new NodeIndex[arcs + 1]);
    heap_ = std::move(heap);
    arrivals_ = std::move(arrivals);
    arcCapacity_ = arcs;
}

void ShortestPathSearch::run(const SearchGraph& graph, NodeIndex source, float* distance,
                             NodeIndex* predecessor) noexcept {
    const std::size_t n = graph.nodeCount;
    std::fill(distance, distance + n, kUnreachedDistance);
    std::fill(predecessor, predecessor + n, kNoNode);
    distance[source] = 0.0f;
    predecessor[source] = source;

    std::uint64_t* const heap = heap_.get();
    NodeIndex* const arrivals = arrivals_.get();
    const std::uint32_t* const firstOut = graph.firstOut;
    const Arc* const arcs = graph.arcs;
    std::size_t size = 0;
    std::uint32_t arrival = 0;

    NodeIndex cursor = source;
    for (;;) {
        const float base = distance[cursor];
        const Arc* const end = arcs + firstOut[cursor + 1];
        for (const Arc* arc = arcs + firstOut[cursor]; arc != end; ++arc) {
            // A settled target never passes this test: its distance is at most
            // the cursor's, and a candidate is at least the cursor's.
            const NodeIndex target = arc->to;
            const float candidate = base + arc->length;
            if (!(candidate < distance[target])) continue;
            distance[target] = candidate;
            predecessor[target] = cursor;
            // A node in the queue is settled soon: fetch where its arcs begin.
            __builtin_prefetch(firstOut + target);
            arrivals[arrival] = target;
            const std::uint64_t key = (std::uint64_t{bitsOf(candidate)} << 32) | arrival++;
            std::size_t at = ++size;
            for (; at > 1 && heap[at / 2] > key; at /= 2) heap[at] = heap[at / 2];
            heap[at] = key;
        }
        // The next node: the smallest key that is still its node's distance.
        for (;;) {
            if (size == 0) return;
            const std::uint64_t top = heap[1];
            const std::uint64_t last = heap[size--];
            std::size_t at = 1;
            for (;;) {
                std::size_t child = at * 2;
                if (child < size) {
                    child += heap[child + 1] < heap[child];
                } else if (child > size) {
                    break;
                }
                if (last <= heap[child]) break;
                heap[at] = heap[child];
                at = child;
            }
            heap[at] = last;
            const NodeIndex node = arrivals[static_cast<std::uint32_t>(top)];
            if (bitsOf(distance[node]) == static_cast<std::uint32_t>(top >> 32)) {
                cursor = node;
                break;
            }
        }
        // The node after it is most often the new top, and the one after
        // that one of its two children: start fetching their arcs (the
        // offsets were fetched when they entered the queue).
        if (size > 0) {
            const NodeIndex next = arrivals[static_cast<std::uint32_t>(heap[1])];
            __builtin_prefetch(arcs + firstOut[next]);
            __builtin_prefetch(distance + next);
            for (std::size_t child = 2; child <= 3 && child <= size; ++child) {
                const NodeIndex later = arrivals[static_cast<std::uint32_t>(heap[child])];
                __builtin_prefetch(arcs + firstOut[later]);
            }
        }
    }
}

}  // namespace viapath
