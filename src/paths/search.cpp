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

// The steps of a search for a shortest-path tree into `results`.
template <class Arcs>
DijkstraSteps<ArrivalQueue, Arcs, PredecessorTree> dijkstraSteps(const Arcs& arcs, std::size_t n,
                                                                NodeIndex source,
                                                                SearchResults& results,
                                                                ArrivalQueueMemory& queue) {
    return {arcs, n, source, results.distance.data(), PredecessorTree{results.predecessor.data()},
            queue.open(arcs.typicalArcLength)};
}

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

void ShortestPathSearch::runPair(const SearchGraph& first, NodeIndex firstSource,
                                 SearchResults& firstResults, const SearchGraph& second,
                                 NodeIndex secondSource, SearchResults& secondResults) noexcept {
    firstResults.resize(first.nodeCount);
    secondResults.resize(second.nodeCount);
    onArrayArcs(first, [&](auto firstArcs) {
        onArrayArcs(second, [&](auto secondArcs) {
            auto one = dijkstraSteps(firstArcs, first.nodeCount, firstSource, firstResults, queue_);
            auto two = dijkstraSteps(secondArcs, second.nodeCount, secondSource, secondResults,
                                     secondQueue_);
            stepInTurn(one, two);
        });
    });
}

}  // namespace viapath
