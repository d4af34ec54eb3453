#include "hierarchy/contraction_graph.h"

#include <algorithm>

#include "base/rules.h"

namespace viapath {

ContractionGraph::ContractionGraph(const LinkStore& links, const LengthScale& scale)
    : out_(links.nodeCount()), in_(links.nodeCount()) {
    for (NodeIndex v = 0; v < links.nodeCount(); ++v) {
        links.forEachLink(v, [&](const ListEntry& entry) {
            if (usableArc(v, entry.to, entry.length)) {
                const ContractionEdge edge{entry.to, kNoNode, scale.toExact(entry.length),
                                           entry.linkId, 1};
                merge(out_[v], edge);
            }
            return true;
        });
    }
    for (NodeIndex v = 0; v < out_.size(); ++v)
        for (const ContractionEdge& e : out_[v])
            in_[e.other].push_back({v, e.middle, e.length, e.linkId, e.hops});
}

bool ContractionGraph::merge(std::vector<ContractionEdge>& list, const ContractionEdge& edge) {
    for (ContractionEdge& old : list) {
        if (old.other != edge.other) continue;
        if (edge.length >= old.length) return false;
        old = edge;
        return true;
    }
    list.push_back(edge);
    return true;
}

void ContractionGraph::drop(std::vector<ContractionEdge>& list, NodeIndex v) {
    list.erase(std::remove_if(list.begin(), list.end(),
                              [v](const ContractionEdge& e) { return e.other == v; }),
               list.end());
}

void ContractionGraph::mirrorIn(NodeIndex from, NodeIndex to, NodeIndex middle,
                                ExactLength length, std::uint32_t hops) {
    const ContractionEdge mirror{from, middle, length, 0, hops};
    for (ContractionEdge& old : in_[to]) {
        if (old.other == from) {
            old = mirror;
            return;
        }
    }
    in_[to].push_back(mirror);
}

void ContractionGraph::release(NodeIndex v) {
    std::vector<ContractionEdge>().swap(out_[v]);
    std::vector<ContractionEdge>().swap(in_[v]);
}

}  // namespace viapath
