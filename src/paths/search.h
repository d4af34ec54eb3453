// Single-source shortest paths over a SearchGraph, or over a graph's lists
// when its search form cannot be had.
//
// Nodes are settled in order of distance and, among equal distances, in the
// order in which they got that distance; a candidate must be strictly shorter
// to replace a distance, and sums are formed in single precision. That is the
// order of a distance-sorted list in which every improved node goes after all
// nodes of its new distance. Here it comes from a binary heap of 64-bit keys
// (distance bits << 32 | arrival number), which order like the pair because
// non-negative floats order like their bits. Every improvement is a new
// arrival pushed as a new key; a key whose distance is no longer its node's
// is skipped when it comes up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/rules.h"
#include "network/graph.h"

namespace viapath {

class ShortestPathSearch {
public:
    // Sizes the scratch for searches over graphs of at most `arcs` arcs
    // (list entries), growing it by doubling. Throws std::bad_alloc with the
    // scratch still valid for its old size.
    void reserve(std::size_t arcs);

    // Fill distance[] and predecessor[] (both nodeCount long) with the
    // shortest-path tree from `source`. Need reserve() for the arcs first;
    // then they allocate nothing. Both give the same results for the same
    // links: the lists hold each node's entries in the search form's order.
    void run(const SearchGraph& graph, NodeIndex source, float* distance,
             NodeIndex* predecessor) noexcept;
    void run(const Graph& lists, NodeIndex source, float* distance,
             NodeIndex* predecessor) noexcept;

private:
    template <class Arcs>
    void search(const Arcs& arcs, std::size_t nodeCount, NodeIndex source, float* distance,
                NodeIndex* predecessor) noexcept;

    // At most one arrival per arc: an arc improves its target only when its
    // own node is settled, and that happens once.
    // Left uninitialised: a search writes every entry before it reads it, and
    // pages never reached cost nothing.
    std::unique_ptr<std::uint64_t[]> heap_;  // heap_[1 .. size]: keys; heap_[0] unused
    std::unique_ptr<NodeIndex[]> arrivals_;  // the node of each arrival number
    std::size_t arcCapacity_ = 0;
};

}  // namespace viapath
