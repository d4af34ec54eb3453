#include "paths/tree_link.h"

namespace viapath {

bool treeLinkId(const LinkStore& links, const SearchResults& results, NodeIndex v,
                std::int32_t& linkId) {
    const NodeIndex u = results.predecessorOf(v);
    if (u == kNoNode || u == v) return false;
    const float base = results.distanceOf(u);
    const float reached = results.distanceOf(v);
    bool found = false;
    links.forEachLink(u, [&](const ListEntry& entry) {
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
