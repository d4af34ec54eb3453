#include "paths/search.h"

#include <algorithm>
#include <utility>

#include "network/growth.h"
#include "paths/float_bits.h"

namespace viapath {

namespace {

// A length that no search takes is negative or NaN; the other unusable
// entries (self-loops, infinite lengths) never pass a search's test anyway.
inline bool skipped(float length) { return !(length >= 0.0f); }

// The arcs of the search form, with what is worth fetching ahead of use.
template <bool kSkipUnusable>
struct ArrayArcs {
    const std::uint32_t* firstOut;
    const Arc* arcs;

    template <class Relax>
    void forEachArc(NodeIndex v, Relax relax) const {
        const Arc* const end = arcs + firstOut[v + 1];
        for (const Arc* arc = arcs + firstOut[v]; arc != end; ++arc) {
            if (kSkipUnusable && skipped(arc->length)) continue;
            relax(arc->to, arc->length);
        }
    }
    // A node in the queue is settled soon: fetch where its arcs begin.
    void queued(NodeIndex v) const { __builtin_prefetch(firstOut + v); }
    void upcoming(NodeIndex v) const { __builtin_prefetch(arcs + firstOut[v]); }
};

// The lists of a graph whose search form could not be laid out.
struct ListArcs {
    const Graph& graph;

    template <class Relax>
    void forEachArc(NodeIndex v, Relax relax) const {
        graph.forEachLink(v, [&relax](const ListEntry& e) {
            if (!skipped(e.length)) relax(e.to, e.length);
            return true;
        });
    }
    void queued(NodeIndex) const {}
    void upcoming(NodeIndex) const {}
};

}  // namespace

void ShortestPathSearch::reserve(std::size_t arcs) {
    if (heap_ && arcs <= arcCapacity_) return;
    growCapacity(heap_ ? arcCapacity_ : 0, arcs, std::size_t{0xFFFFFFFFu}, [this](std::size_t c) {
        std::unique_ptr<std::uint64_t[]> heap(new std::uint64_t[c + 1]);
        std::unique_ptr<NodeIndex[]> arrivals(new NodeIndex[c + 1]);
        heap_ = std::move(heap);
        arrivals_ = std::move(arrivals);
        arcCapacity_ = c;
    });
}

void ShortestPathSearch::run(const SearchGraph& graph, NodeIndex source, float* distance,
                             NodeIndex* predecessor) noexcept {
    if (graph.unusableArcs)
        search(ArrayArcs<true>{graph.firstOut, graph.arcs}, graph.nodeCount, source, distance,
               predecessor);
    else
        search(ArrayArcs<false>{graph.firstOut, graph.arcs}, graph.nodeCount, source, distance,
               predecessor);
}

void ShortestPathSearch::run(const Graph& lists, NodeIndex source, float* distance,
                             NodeIndex* predecessor) noexcept {
    search(ListArcs{lists}, lists.nodeCount(), source, distance, predecessor);
}

template <class Arcs>
void ShortestPathSearch::search(const Arcs& graph, std::size_t n, NodeIndex source,
                                float* distance, NodeIndex* predecessor) noexcept {
    std::fill(distance, distance + n, kUnreachedDistance);
    std::fill(predecessor, predecessor + n, kNoNode);
    distance[source] = 0.0f;
    predecessor[source] = source;

    std::uint64_t* const heap = heap_.get();
    NodeIndex* const arrivals = arrivals_.get();
    std::size_t size = 0;
    std::uint32_t arrival = 0;

    NodeIndex cursor = source;
    for (;;) {
        const float base = distance[cursor];
        graph.forEachArc(cursor, [&](NodeIndex target, float length) {
            // A settled target never passes this test: its distance is at most
            // the cursor's, and a candidate is at least the cursor's.
            const float candidate = base + length;
            if (!(candidate < distance[target])) return;
            distance[target] = candidate;
            predecessor[target] = cursor;
            graph.queued(target);
            arrivals[arrival] = target;
            const std::uint64_t key = (std::uint64_t{bitsOf(candidate)} << 32) | arrival++;
            std::size_t at = ++size;
            for (; at > 1 && heap[at / 2] > key; at /= 2) heap[at] = heap[at / 2];
            heap[at] = key;
        });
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
            graph.upcoming(next);
            __builtin_prefetch(distance + next);
            for (std::size_t child = 2; child <= 3 && child <= size; ++child)
                graph.upcoming(arrivals[static_cast<std::uint32_t>(heap[child])]);
        }
    }
}

}  // namespace viapath
