/*
 * Builds and edits adjacency lists kept in both directions. The constructor fills the forward
 * lists first, each written by the one task that has its tail, then derives the reverse lists from
 * them, so parallel arcs are already merged by then. In later edits merge decides whether a
 * forward edge goes in, and mirrorIn carries an accepted one over to the reverse side.
 */
#include "hierarchy/contraction_graph.h"

#include <algorithm>

#include "base/rules.h"
#include "hierarchy/parallel_for.h"

namespace viapath {

ContractionGraph::ContractionGraph(const LinkStore& links, const LengthScale& scale,
                                   unsigned threads)
    : out_(links.nodeCount()), in_(links.nodeCount()) {
    parallelFor(out_.size(), threads, 1024, [&](std::size_t v, unsigned) {
        const NodeIndex tail = static_cast<NodeIndex>(v);
        links.forEachLink(tail, [&](const ListEntry& entry) {
            if (usableArc(tail, entry.to, entry.length)) {
                const ContractionEdge edge{entry.to, kNoNode, scale.toExact(entry.length),
                                           entry.linkId, 1};
                merge(out_[v], edge);
            }
            return true;
        });
    });
    // Each thread fills the reverse lists of its part of the nodes, each in
    // order of the tails, as one thread would.
    const unsigned parts = std::max(1u, threads);
    // Every part scans all forward lists but writes only the reverse lists of its own nodes: with
    // 4 parts, node 10 falls to part 2. So no two threads push to one list.
    parallelFor(parts, parts, 1, [&](std::size_t part, unsigned) {
        for (NodeIndex v = 0; v < out_.size(); ++v)
            for (const ContractionEdge& e : out_[v])
                if (e.other % parts == part)
                    in_[e.other].push_back({v, e.middle, e.length, e.linkId, e.hops});
    });
}

bool ContractionGraph::merge(std::vector<ContractionEdge>& list, const ContractionEdge& edge) {
    for (ContractionEdge& old : list) {
        if (old.other != edge.other) continue;
        // On a tie the older edge stays: lengths 5, 5, 3 keep the first 5, then the 3.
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
    // Lengths are not compared: mergeOut has already accepted the edge, so an older entry here
    // gives way.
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
