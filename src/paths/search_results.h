// The shortest-path tree of one search, owned by whoever searches: the
// engine keeps one per direction, the table export and the matrix threads
// their own.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "network/growth.h"
#include "network/node_index.h"

namespace viapath {

struct SearchResults {
    std::vector<float> distance;
    std::vector<NodeIndex> predecessor;

    // Room for the results over `nodes` nodes, grown by doubling. Throws
    // std::bad_alloc with the results intact.
    void reserve(std::size_t nodes) {
        reserveRoom(distance, nodes - std::min(nodes, distance.size()));
        reserveRoom(predecessor, nodes - std::min(nodes, predecessor.size()));
    }
    // Sizes both arrays for a search over `nodes` nodes; within the reserved
    // room it allocates nothing.
    void resize(std::size_t nodes) {
        distance.resize(nodes);
        predecessor.resize(nodes);
    }

    // Node v's results; a node created since the search has distance 0 and
    // no predecessor.
    float distanceOf(NodeIndex v) const { return v < distance.size() ? distance[v] : 0.0f; }
    NodeIndex predecessorOf(NodeIndex v) const {
        return v < predecessor.size() ? predecessor[v] : kNoNode;
    }
};

}  // namespace viapath
