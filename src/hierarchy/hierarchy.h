// A contraction hierarchy: every node has a rank (its position), and each
// node keeps the edges between it and higher-ranked nodes, originals and
// shortcuts, with exact lengths (hierarchy/exact_length.h). A shortest route
// is then a climb from the source and a climb from the target (over reversed
// edges) that meet at the route's highest node.
//
// Positions follow the contraction where it matters (a node contracted before
// a neighbour comes before it) and the network's numbering elsewhere, so that
// a climb reads memory from low to high addresses, in few places. Positions,
// not the network's node indices, name the nodes in the edges and the
// searches; `rank` and `node` translate. The build lays out each node's
// edges up only, then both ways, then down only.
//
// An edge is kept at its lower end `v`; `up` (v -> head) and `down`
// (head -> v) say which ways it can be travelled. A shortcut stands for the
// two edges through its middle node, ranked below both ends; an original
// edge for one link of the network.
#pragma once

#include <cstdint>
#include <vector>

#include "hierarchy/exact_length.h"
#include "network/node_index.h"

namespace viapath {

struct HierarchyEdge {
    static constexpr std::uint64_t kUp = std::uint64_t{1} << 63;
    static constexpr std::uint64_t kDown = std::uint64_t{1} << 62;
    static constexpr std::uint64_t kShortcut = std::uint64_t{1} << 61;
    static constexpr std::uint64_t kLengthMask = kShortcut - 1;
    // The largest length an edge or a sum of two searches' distances holds.
    static constexpr ExactLength kMaxLength = kLengthMask;

    NodeIndex head;
    std::uint32_t data;   // the middle node of a shortcut, else the link id's bits
    std::uint64_t bits;   // length and flags

    ExactLength length() const { return bits & kLengthMask; }
    bool up() const { return (bits & kUp) != 0; }
    bool down() const { return (bits & kDown) != 0; }
    bool shortcut() const { return (bits & kShortcut) != 0; }
    NodeIndex middle() const { return data; }
    std::int32_t linkId() const { return static_cast<std::int32_t>(data); }
};

struct Hierarchy {
    LengthScale scale;
    std::vector<std::uint32_t> rank;       // by node index: its position
    std::vector<NodeIndex> node;           // by position: the node index
    std::vector<std::uint32_t> firstEdge;  // by position p: [firstEdge[p], firstEdge[p+1])
    std::vector<HierarchyEdge> edges;
    // Whether every length is a whole number, and a bound on every finite
    // shortest distance (in units of the scale).
    bool integralLengths = true;
    ExactLength distanceBound = 0;

    std::size_t nodeCount() const { return rank.size(); }
    // The edge kept at position `at` that leads the given way (kUp or kDown)
    // to or from `head`; null when there is none.
    const HierarchyEdge* findEdge(NodeIndex at, NodeIndex head, std::uint64_t way) const {
        for (std::uint32_t i = firstEdge[at]; i < firstEdge[at + 1]; ++i)
            if (edges[i].head == head && (edges[i].bits & way)) return &edges[i];
        return nullptr;
    }
    // Whether single-precision sums of the lengths, as the one-to-all search
    // forms them, are all exact: whole lengths and distances below 2^24.
    bool floatSumsExact() const {
        return integralLengths && scale.toDouble(distanceBound) < 16777216.0;
    }
    std::size_t bytes() const {
        return rank.size() * sizeof(rank[0]) + node.size() * sizeof(node[0]) +
               firstEdge.size() * sizeof(firstEdge[0]) +
               edges.size() * sizeof(edges[0]);
    }
};

}  // namespace viapath
