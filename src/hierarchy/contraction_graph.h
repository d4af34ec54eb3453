// The graph that contraction whittles down: for each node not yet contracted
// its edges out and in, to nodes not yet contracted, at most one per
// neighbour and direction (the shortest; parallel links and shortcuts merge).
#pragma once

#include <cstdint>
#include <vector>

#include "hierarchy/exact_length.h"
#include "network/link_store.h"

namespace viapath {

struct ContractionEdge {
    NodeIndex other;
    NodeIndex middle;  // kNoNode for an original edge
    ExactLength length;
    std::int32_t linkId;  // original edges only
    std::uint32_t hops;   // the links it stands for
};

class ContractionGraph {
public:
    // The usable arcs of `links` (as the search takes them: see usableArc),
    // the shortest of parallel ones, the first in list order among equals.
    // Lengths are converted with `scale`.
    ContractionGraph(const LinkStore& links, const LengthScale& scale);

    std::size_t nodeCount() const { return out_.size(); }
    const std::vector<ContractionEdge>& out(NodeIndex v) const { return out_[v]; }
    const std::vector<ContractionEdge>& in(NodeIndex v) const { return in_[v]; }

    // Takes v out of its neighbours' lists; its own lists stay as they were.
    void detach(NodeIndex v);
    // An edge from -> to through `middle`, unless one as short is there.
    void addShortcut(NodeIndex from, NodeIndex to, NodeIndex middle, ExactLength length,
                     std::uint32_t hops);
    // Frees v's lists once they are copied out.
    void release(NodeIndex v);

private:
    static bool merge(std::vector<ContractionEdge>& list, const ContractionEdge& edge);
    std::vector<std::vector<ContractionEdge>> out_;
    std::vector<std::vector<ContractionEdge>> in_;
};

}  // namespace viapath
