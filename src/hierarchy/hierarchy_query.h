// Point-to-point queries on a hierarchy: a climb from the source and one
// towards the target, taken in turns, until neither can still lead to a
// shorter meeting. One object per thread; any number share a hierarchy.
#pragma once

#include <cstdint>
#include <vector>

#include "hierarchy/hierarchy.h"
#include "hierarchy/upward_search.h"

namespace viapath {

class HierarchyQuery {
public:
    // Throws std::bad_alloc.
    explicit HierarchyQuery(const Hierarchy& h) : h_(&h), forward_(h, true), backward_(h, false) {}

    // The exact shortest distance from s to t in units of the hierarchy's
    // scale, kNoExactLength when t is not reached.
    ExactLength distance(NodeIndex source, NodeIndex target);

    // The route of the last distance() that reached its target: its nodes
    // from source to target and the links between them (one fewer). Throws
    // std::bad_alloc.
    // With `lengths`, also each link's exact length there.
    void route(std::vector<NodeIndex>& nodes, std::vector<std::int32_t>& links,
               std::vector<ExactLength>* lengths = nullptr) const;

    // The nodes the last distance() settled on both sides (its search space).
    std::size_t settledNodes() const {
        return forward_.settledCount() + backward_.settledCount();
    }
    // The edges the last distance() read at those nodes.
    std::size_t scannedEdges() const {
        return forward_.scannedCount() + backward_.scannedCount();
    }

private:
    const Hierarchy* h_;
    UpwardSearch forward_;
    UpwardSearch backward_;
    NodeIndex source_ = kNoNode, target_ = kNoNode, meeting_ = kNoNode;
};

// Appends the links and nodes (positions) that edge e, travelled from
// `from` to `to`, stands for: every node after `from`, and each link.
void unpackEdge(const Hierarchy& h, NodeIndex from, NodeIndex to, const HierarchyEdge& e,
                std::vector<NodeIndex>& nodes, std::vector<std::int32_t>& links,
                std::vector<ExactLength>* lengths);

}  // namespace viapath
