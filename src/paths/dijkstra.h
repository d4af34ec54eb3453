// Dijkstra's search, written once for any queue and any arc source: the
// library's search (paths/search.cpp), the matrix's rows
// (jobs/target_search.cpp) and the benchmark's queue probes run this same loop.
//
// Nodes are settled in order of distance and, among equal distances, in the
// order in which they got that distance; a candidate must be strictly shorter
// to replace a distance, and sums are formed in single precision. That is the
// order of a distance-sorted list in which every improved node goes after all
// nodes of its new distance.
//
// QueueMemory: open(typical arc length, distance) -> a queue with empty(),
// push(node, distance), pop(hints) -> {node, distance}, likelyNextCount(),
// likelyNext(k), as ArrivalQueueMemory and ArrivalQueue.
// Arcs: typicalArcLength (0 when not known), forEachArc(v, relax(target,
// length)); queued(v) and upcoming(v), hints that v was queued and is likely
// settled soon.
#pragma once

#include <algorithm>
#include <cstddef>

#include "base/rules.h"
#include "network/link_store.h"
#include "paths/float_bits.h"

namespace viapath {

// The arcs of a search form: those of node v are arcs[firstOut[v] ..
// firstOut[v+1]). With kSkipNegative, arcs of negative or NaN length are
// passed over (the other unusable ones, self-loops and infinite lengths,
// never pass a search's test anyway).
template <bool kSkipNegative>
struct ArrayArcs {
    const std::uint32_t* firstOut;
    const Arc* arcs;
    float typicalArcLength = 0.0f;  // 0: not known

    template <class Relax>
    void forEachArc(NodeIndex v, Relax relax) const {
        const Arc* const end = arcs + firstOut[v + 1];
        for (const Arc* arc = arcs + firstOut[v]; arc != end; ++arc) {
            if (kSkipNegative && !(arc->length >= 0.0f)) continue;
            relax(arc->to, arc->length);
        }
    }
    // A queued node is settled soon: fetch where its arcs begin, and when it
    // is about to be, the arcs themselves.
    void queued(NodeIndex v) const { __builtin_prefetch(firstOut + v); }
    void upcoming(NodeIndex v) const { __builtin_prefetch(arcs + firstOut[v]); }
};

// Calls search(arcs) with the ArrayArcs of `graph`: the skipping kind only
// when the graph has unusable arcs, so that other graphs pay no test per arc.
template <class Search>
void onArrayArcs(const SearchGraph& graph, Search search) {
    if (graph.unusableArcs)
        search(ArrayArcs<true>{graph.firstOut, graph.arcs, graph.typicalArcLength});
    else
        search(ArrayArcs<false>{graph.firstOut, graph.arcs, graph.typicalArcLength});
}

// What a search keeps beyond distances, given by value so that it lives in
// registers: start(n, source) before the search, improved(target, from) for
// each shorter distance, and settled(v) for each node settled, the source
// first, true when the search may end there before v's arcs
// (the distances of settled nodes are final; the others may not be).
//
// The shortest-path tree: predecessor[] (n long), never ending early.
struct PredecessorTree {
    NodeIndex* predecessor;

    void start(std::size_t n, NodeIndex source) {
        std::fill(predecessor, predecessor + n, kNoNode);
        predecessor[source] = source;
    }
    void improved(NodeIndex target, NodeIndex from) { predecessor[target] = from; }
    static bool settled(NodeIndex) { return false; }
};

// Fills distance[] (n long) from `source`, and whatever `record` keeps. The
// queue needs room for ArrivalQueueMemory::arrivalsFor(n, arcs) arrivals, or
// one per arc when it cannot drop superseded ones.
template <class QueueMemory, class Arcs, class Record>
void dijkstraRecording(const Arcs& graph, std::size_t n, NodeIndex source, float* distance,
                       Record record, QueueMemory& queueMemory) {
    std::fill(distance, distance + n, kUnreachedDistance);
    record.start(n, source);
    distance[source] = 0.0f;
    auto queue = queueMemory.open(graph.typicalArcLength, distance);
    // A settled node's improvements, gathered without a branch per arc (which
    // way the test goes follows no pattern) and then queued in arc order, as
    // if each had been queued at once.
    struct Improvement {
        NodeIndex target;
        float distance;
    };
    constexpr std::size_t kGathered = 64;
    Improvement gathered[kGathered];
    std::size_t count = 0;
    const auto queueGathered = [&](NodeIndex from) {
        for (std::size_t k = 0; k < count; ++k) {
            record.improved(gathered[k].target, from);
            graph.queued(gathered[k].target);
            queue.push(gathered[k].target, gathered[k].distance);
        }
        count = 0;
    };
    for (NodeIndex settled = source;;) {
        if (record.settled(settled)) return;
        const float base = distance[settled];
        graph.forEachArc(settled, [&](NodeIndex target, float length) {
            // A settled target never passes this test: its distance is at most
            // the settled node's, and a candidate is at least that. A later
            // arc to the same target compares with this one's result.
            // Distances are never negative, so their bits order like them,
            // and integer selects compile to conditional moves.
            const float candidate = base + length;
            const std::uint32_t candidateBits = bitsOf(candidate);
            const std::uint32_t knownBits = bitsOf(distance[target]);
            const bool shorter = candidateBits < knownBits;
            distance[target] = floatOf(shorter ? candidateBits : knownBits);
            gathered[count] = Improvement{target, candidate};
            count += shorter;
            if (count == kGathered) queueGathered(settled);
        });
        queueGathered(settled);
        // The next node: the first entry that is still its node's distance.
        for (;;) {
            if (queue.empty()) return;
            const auto next = queue.pop(graph);
            if (bitsOf(distance[next.node]) == bitsOf(next.distance)) {
                settled = next.node;
                break;
            }
        }
        const std::size_t likely = queue.likelyNextCount();
        if (likely > 0) __builtin_prefetch(distance + queue.likelyNext(0));
        for (std::size_t k = 0; k < likely; ++k) graph.upcoming(queue.likelyNext(k));
    }
}

// Fills distance[] and predecessor[] (n long) with the shortest-path tree
// from `source`. The queue needs room as for dijkstraRecording.
template <class QueueMemory, class Arcs>
void dijkstra(const Arcs& graph, std::size_t n, NodeIndex source, float* distance,
              NodeIndex* predecessor, QueueMemory& queueMemory) {
    dijkstraRecording(graph, n, source, distance, PredecessorTree{predecessor}, queueMemory);
}

}  // namespace viapath
