#include "paths/bounded_search.h"

#include "paths/dijkstra.h"

namespace viapath {
namespace {

// Keeps the tree as the full search does and lists each node as it is
// settled, until the first one beyond the limit: every node left is at least
// as far, so that one ends the search before its arcs are scanned.
struct UntilBeyondLimit {
    const float* distance;
    NodeIndex* predecessor;
    double limit;
    std::vector<ReachedNode>* reached;

    // Only settled nodes are read, and every one but the source was improved
    // first: the rest of the array needs no fill.
    void start(std::size_t, NodeIndex source) { predecessor[source] = source; }
    void improved(NodeIndex target, NodeIndex from) { predecessor[target] = from; }
    bool settled(NodeIndex v) {
        const float d = distance[v];
        if (static_cast<double>(d) > limit) return true;
        reached->push_back(ReachedNode{v, predecessor[v], d});
        return false;
    }
};

}  // namespace

void BoundedSearch::reserve(std::size_t nodes, std::size_t arcs) {
    queue_.reserve(ArrivalQueueMemory::arrivalsFor(nodes, arcs));
    if (distance_.size() < nodes) distance_.resize(nodes);
    if (predecessor_.size() < nodes) predecessor_.resize(nodes);
}

const std::vector<ReachedNode>& BoundedSearch::run(const SearchGraph& graph, NodeIndex source,
                                                   double limit) {
    reached_.clear();
    const UntilBeyondLimit record{distance_.data(), predecessor_.data(), limit, &reached_};
    onArrayArcs(graph, [&](auto arcs) {
        dijkstraRecording(arcs, graph.nodeCount, source, distance_.data(), record, queue_);
    });
    return reached_;
}

}  // namespace viapath
