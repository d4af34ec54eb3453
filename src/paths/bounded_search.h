// Every node within a distance of a source, nearest first: the library's
// search (paths/dijkstra.h) ended at the first node it settles beyond the
// limit. Distances and predecessors are those of a full search from the same
// source (the same float sums, the same ties), and a small radius settles
// only the nodes it returns and the one beyond.
#pragma once

#include <cstddef>
#include <vector>

#include "network/link_store.h"
#include "paths/arrival_queue.h"

namespace viapath {

struct ReachedNode {
    NodeIndex node;
    NodeIndex predecessor;  // the source's own index for the source
    float distance;
};

// Its scratch is kept from one run to the next: once grown to a network,
// a run allocates nothing more than its answer needs.
class BoundedSearch {
public:
    // Scratch for a graph of `nodes` nodes and `arcs` arcs. Throws std::bad_alloc.
    void reserve(std::size_t nodes, std::size_t arcs);
    // The nodes whose distance from `source` is at most `limit`, in the
    // order the search settles them (the source first), valid until the next
    // run. Needs reserve() for the graph first and a limit that is a number
    // (+infinity: every node reached). Throws std::bad_alloc while the
    // answer grows.
    const std::vector<ReachedNode>& run(const SearchGraph& graph, NodeIndex source,
                                        double limit);
    // The last run's distance of a node it returned.
    float distanceOf(NodeIndex v) const { return distance_[v]; }

private:
    ArrivalQueueMemory queue_;
    std::vector<float> distance_;
    std::vector<NodeIndex> predecessor_;
    std::vector<ReachedNode> reached_;
};

}  // namespace viapath
