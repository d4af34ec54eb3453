// Every node within a distance of a source: Dijkstra over a network's links
// that stops at the limit, so that a small radius in a large network settles
// only the nodes it returns. Distances are float sums of the stored float
// lengths, taking the arcs the library's search takes (base/rules.h), so each
// equals the library's own distance to that node.
#pragma once

#include <cstdint>
#include <vector>

#include "inputs/topology.h"

namespace tool {

struct Reached {
    std::int32_t node;
    float distance;
    std::int32_t from;  // the node before it on a shortest path (0 for the source)
    std::int32_t link;  // the link from there (0 for the source)
};

class BoundedSearch {
public:
    explicit BoundedSearch(const std::vector<Link>& links);
    bool hasNode(std::int32_t node) const;
    // The nodes at distance <= limit from `source`, in the order settled
    // (by distance). The source must be a node of the network.
    std::vector<Reached> within(std::int32_t source, double limit) const;

private:
    std::int32_t indexOf(std::int32_t node) const;
    std::vector<std::int32_t> ids_;  // ascending: index -> node id
    std::vector<std::uint32_t> first_;
    struct Arc {
        std::int32_t to;  // index
        float length;
        std::int32_t link;
    };
    std::vector<Arc> arcs_;
};

}  // namespace tool
