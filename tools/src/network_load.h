// Loading a topology file into the library for route, via and table.
#pragma once

#include <string>
#include <vector>

#include "topology.h"

namespace tool {

struct LoadedNetwork {
    TopologyReport report;
    // The file's records in file order; left empty for via and table, which
    // do not use them: a 32-bit process has no room for them beside the
    // library's own network when the network is large.
    std::vector<Link> links;
};

// Examines the file (refusing one that is cut short, with the reason), then
// loads it with ReadTopoFile. Throws Failure.
LoadedNetwork loadNetwork(const std::string& command, const std::string& path);

// Why node `to` was not reached from `from` (both present): different
// components, or a distance of 1e38 or more, which the library cannot tell
// from unreached.
// Reads the file at `path` again: only a failure asks.
std::string unreachedReason(const std::string& path, std::int32_t from, std::int32_t to);

// The id of the link the search travelled from `from` to `to`, where `from`
// is `to`'s predecessor at distance `fromDistance`: among the parallel links
// the one with the smallest float sum, the newest on a tie (the search scans
// a node's links newest first and keeps the first of equal candidates).
// LinkID alone names the newest link, which need not be the shortest one.
std::vector<std::int32_t> routeLinkIds(const std::vector<Link>& links,
                                       const std::vector<std::int32_t>& nodes,
                                       const std::vector<float>& distances);

}  // namespace tool
