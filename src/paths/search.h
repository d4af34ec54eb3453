// Single-source shortest paths over a SearchGraph.
//
// Nodes are settled in order of distance and, among equal distances, in the
// order in which they got that distance; a candidate must be strictly shorter
// to replace a distance, and sums are formed in single precision. That is the
// order of a distance-sorted list in which every improved node goes after all
// nodes of its new distance; here it comes from an indexed 8-ary heap whose
// key packs (distance bits, arrival number) into one 64-bit integer, which
// orders like the pair because non-negative floats order like their bits.
#pragma once

#include <cstdint>
#include <vector>

#include "network/graph.h"

namespace viapath {

// 1e38 as a float: the distance of every node that a search did not reach.
constexpr float kUnreachedDistance = 1e38f;

class ShortestPathSearch {
public:
    // Sizes the scratch for searches over `graph` (and any smaller one).
    // Throws std::bad_alloc with the scratch still valid for its old size.
    void reserve(const SearchGraph& graph);

    // Fills distance[] and predecessor[] (both graph.nodeCount long) with the
    // shortest-path tree from `source`. Needs reserve(graph) first; then it
    // allocates nothing.
    void run(const SearchGraph& graph, NodeIndex source, float* distance,
             NodeIndex* predecessor) noexcept;

private:
    void siftUp(std::size_t at, std::uint64_t key, NodeIndex node) noexcept;
    void siftDown(std::size_t at, std::uint64_t key, NodeIndex node) noexcept;
    // Places (key, node) at heap position `at` and records where the node is.
    void put(std::size_t at, std::uint64_t key, NodeIndex node) noexcept {
        keys()[at] = key;
        nodes_[at] = node;
        place_[node] = static_cast<std::uint32_t>(at);
    }

    // The heap: keys apart from their nodes, placed so that the eight
    // children's keys compared at each level fill exactly one cache line.
    std::vector<std::uint64_t> keyStore_;
    std::size_t keyOffset_ = 0;  // keyStore_[keyOffset_ + i]: the key at heap position i
    std::uint64_t* keys() noexcept { return keyStore_.data() + keyOffset_; }
    std::vector<NodeIndex> nodes_;
    std::size_t size_ = 0;
    std::vector<std::uint32_t> place_;  // heap position of each node, or kNotQueued
};

}  // namespace viapath
