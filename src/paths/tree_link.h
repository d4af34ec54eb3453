// Which of a node's incoming links the last search over a graph relaxed last.
//
// The search keeps only the predecessor node, but a host that follows a route
// needs the link: among parallel links from the predecessor u to v, the one
// whose single-precision sum distance[u] + length first gave distance[v]
// while u's arcs were scanned. Comparisons are strict, so a later entry with
// an equal sum never replaced it: it is the first such entry in scan order
// (u's list, newest first, leaving out the entries that no search takes).
#pragma once

#include <cstdint>

#include "network/link_store.h"
#include "paths/search_results.h"

namespace viapath {

// The id of that link into `v` in `results` of the last search over `links`;
// false for the source, for a node the search did not reach and for one
// created since.
bool treeLinkId(const LinkStore& links, const SearchResults& results, NodeIndex v,
                std::int32_t& linkId);

// The same for a search whose results are held elsewhere: the link from `u`
// (at distance `base`) that gave `v` its distance `reached`.
bool relaxedLinkId(const LinkStore& links, NodeIndex u, float base, NodeIndex v, float reached,
                   std::int32_t& linkId);

}  // namespace viapath
