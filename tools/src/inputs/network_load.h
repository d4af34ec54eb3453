// Loading a topology file into the library for route, via, matrix, draw and table.
#pragma once

#include <string>
#include <vector>

#include "inputs/topology.h"

namespace tool {

// What a command keeps of the file beside the library's own network: as a
// rule nothing, since a 32-bit process has no room for a second copy of a
// large network.
enum class Keep { Nothing, NodeIds, Links };

struct LoadedNetwork {
    // Keep::Nothing: what the library's reader counts (header, records, bad
    // directions, trailing bytes, nodes); otherwise the tool's examination.
    TopologyReport report;
    std::vector<std::int32_t> nodeIds;  // ascending; Keep::NodeIds only
    std::vector<Link> links;            // in file order; Keep::Links only
};

// Loads the file, refusing one that is cut short (with the reason) and
// warning of records and bytes left out. Keep::Nothing reads it once, through
// the library's own reader; keeping ids or links needs the tool's examination
// of the records before ReadTopoFile. Throws Failure.
LoadedNetwork loadNetwork(const std::string& command, const std::string& path,
                          Keep keep = Keep::Nothing);

// Why node `to` was not reached from `from` (both present): different
// components, or a distance of 1e38 or more, which the library cannot tell
// from unreached.
// Reads the file at `path` again: only a failure asks.
std::string unreachedReason(const std::string& path, std::int32_t from, std::int32_t to);

}  // namespace tool
