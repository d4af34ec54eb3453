#include "paths/tree_link.h"

namespace viapath {

bool treeLinkId(const Graph& graph, NodeIndex v, std::int32_t& linkId) {
    const NodeIndex u = graph.predecessor(v);
    if (u == kNoNode || u == v) return false;
    const float base = graph.distance(u);
    const float reached = graph.distance(v);
    bool found = false;
    graph.forEachLink(u, [&](const ListEntry& entry) {
        // Summed as a float, exactly as the search formed the candidate.
        const float candidate = base + entry.length;
        if (entry.to == v && usableArc(u, v, entry.length) && candidate == reached) {
            linkId = entry.linkId;
            found = true;
        }
        return !found;
    });
    return found;
}

}  // namespace viapath
