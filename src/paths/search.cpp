#include "paths/search.h"

namespace viapath {

namespace {

// The lists of a graph whose search form could not be laid out, passing over
// the same arcs as ArrayArcs<true>.
struct ListArcs {
    const LinkStore& graph;
    float typicalArcLength;

    template <class Relax>
    void forEachArc(NodeIndex v, Relax relax) const {
        graph.forEachLink(v, [&relax](const ListEntry& e) {
            if (e.length >= 0.0f) relax(e.to, e.length);
            return true;
        });
    }
    void queued(NodeIndex) const {}
    void upcoming(NodeIndex) const {}
};

}  // namespace

void ShortestPathSearch::run(const SearchGraph& graph, NodeIndex source, float* distance,
                             NodeIndex* predecessor) noexcept {
    onArrayArcs(graph, [&](auto arcs) {
        dijkstra(arcs, graph.nodeCount, source, distance, predecessor, queue_);
    });
}

void ShortestPathSearch::run(const LinkStore& lists, NodeIndex source, float* distance,
                             NodeIndex* predecessor) noexcept {
    dijkstra(ListArcs{lists, lists.typicalArcLength()}, lists.nodeCount(), source, distance,
             predecessor, queue_);
}

}  // namespace viapath
