/*
 * Finds the id of a tree link after the search by rescanning the predecessor's list for an entry
 * that reproduces the stored distance exactly.
 */
#include "paths/tree_link.h"

namespace viapath {

bool treeLinkId(const LinkStore& links, const SearchResults& results, NodeIndex v,
                std::int32_t& linkId) {
    const NodeIndex u = results.predecessorOf(v);
    // A node that has no predecessor, or is its own, was reached by no link; linkId stays
    // untouched.
    if (u == kNoNode || u == v) return false;
    return relaxedLinkId(links, u, results.distanceOf(u), v, results.distanceOf(v), linkId);
}

bool relaxedLinkId(const LinkStore& links, NodeIndex u, float base, NodeIndex v, float reached,
                   std::int32_t& linkId) {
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
