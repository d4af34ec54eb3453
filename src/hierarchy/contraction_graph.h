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
    // Lengths are converted with `scale`. Built on `threads` threads.
    ContractionGraph(const LinkStore& links, const LengthScale& scale, unsigned threads);

    std::size_t nodeCount() const { return out_.size(); }
    const std::vector<ContractionEdge>& out(NodeIndex v) const { return out_[v]; }
    const std::vector<ContractionEdge>& in(NodeIndex v) const { return in_[v]; }

    // The list changes of contracting a node, one list at a time, so that
    // threads may change different lists at once. Contracting v takes v out
    // of its neighbours' lists (dropOut(x, v) for each x with an edge to v,
    // dropIn(x, v) for each x with an edge from v) and adds each shortcut
    // from -> to: mergeOut into from's list and, when it went in, mirrorIn
    // into to's list. Each list's changes must come in the order above.
    void dropOut(NodeIndex x, NodeIndex v) { drop(out_[x], v); }
    void dropIn(NodeIndex x, NodeIndex v) { drop(in_[x], v); }
    // An edge from -> to through `middle`, unless one as short is there.
    bool mergeOut(NodeIndex from, NodeIndex to, NodeIndex middle, ExactLength length,
                  std::uint32_t hops) {
        return merge(out_[from], {to, middle, length, 0, hops});
    }
    // The reverse list mirrors the forward one: replaces or adds there too.
    void mirrorIn(NodeIndex from, NodeIndex to, NodeIndex middle, ExactLength length,
                  std::uint32_t hops);
    // Frees v's lists once they are copied out.
    void release(NodeIndex v);

private:
    static bool merge(std::vector<ContractionEdge>& list, const ContractionEdge& edge);
    static void drop(std::vector<ContractionEdge>& list, NodeIndex v);
    std::vector<std::vector<ContractionEdge>> out_;
    std::vector<std::vector<ContractionEdge>> in_;
};

}  // namespace viapath
