#include "jobs/target_search.h"

#include "paths/dijkstra.h"

namespace viapath {
namespace {

// Counts the targets' settles: each node is settled at most once, so a
// target is counted once, and the last one ends the search. With no target
// at all the count never reaches zero and the search runs to its end.
struct UntilTargetsSettled {
    const std::uint64_t* bits;
    std::size_t open;

    static void start(std::size_t, NodeIndex) {}
    static void improved(NodeIndex, NodeIndex) {}
    bool settled(NodeIndex v) { return ((bits[v >> 6] >> (v & 63)) & 1u) && --open == 0; }
};

}  // namespace

TargetSet::TargetSet(std::size_t nodeCount, const std::vector<NodeIndex>& targets)
    : bits_((nodeCount + 63) / 64) {
    for (const NodeIndex t : targets) {
        if (contains(t)) continue;
        bits_[t >> 6] |= std::uint64_t{1} << (t & 63);
        ++distinct_;
    }
}

void TargetSearch::run(const SearchGraph& graph, NodeIndex source, const TargetSet& targets,
                       float* distance) noexcept {
    const UntilTargetsSettled record{targets.bits(), targets.distinct()};
    onArrayArcs(graph, [&](auto arcs) {
        dijkstraRecording(arcs, graph.nodeCount, source, distance, record, queue_);
    });
}

}  // namespace viapath
