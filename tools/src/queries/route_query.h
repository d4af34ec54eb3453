// One route or one via ranking between two nodes of the loaded network, as
// plain data that the text, CSV, JSON and GeoJSON writers print.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "inputs/network_load.h"
#include "viapath_ext.h"

namespace tool {

struct RouteAnswer {
    std::int32_t from = 0, to = 0;
    std::vector<std::int32_t> nodes;    // from ... to
    std::vector<float> distances;       // cumulative, one per node (0 at from)
    std::vector<std::int32_t> linkIds;  // one per step
    double length = 0;
};

// Runs stp(from) and follows the predecessors back from `to`, on network `on`
// (null: the library's default one, where `net` was loaded; another holds
// the same file). Throws Failure (kNoSuchNode, kUnreachable, kFailed) with a
// message that names `path`.
RouteAnswer findRoute(const LoadedNetwork& net, const std::string& path, std::int32_t from,
                      std::int32_t to, viapath_network* on = nullptr);

struct ViaEntry {
    std::int32_t position = 0;  // 1-based place in the library's list
    std::int32_t node = 0;
    double total = 0;
    double detour = 0;           // total - shortest, in float arithmetic
    bool onRoute = false;        // a node of the shortest route
    std::int32_t leaves = 0;     // last node of the shortest route before it
    std::int32_t rejoins = 0;    // first node of the shortest route after it
    std::int64_t groupSize = 1;  // listed nodes of the same alternative
};

struct ViaAnswer {
    std::int32_t from = 0, to = 0;
    double shortest = 0;
    std::int32_t routeLinks = 0;
    std::int32_t listed = 0;        // entries of the library's list
    std::int64_t offRoute = 0;      // listed nodes off the shortest route
    std::vector<ViaEntry> entries;  // shown entries, best first
    std::int64_t alternatives = 0;  // groups (or entries with --all) in all
};

// Runs stps(from, to). all: the library's list as it is (its first `top`
// entries); otherwise the alternatives: listed nodes off the shortest route,
// grouped by the node where their route leaves the shortest one, the node
// where it rejoins it and their total (the nodes of one detour share all
// three), each group shown by its best-ranked node (the first `top` groups). Throws Failure as
// findRoute does. nodes: the network's node count, which bounds every walk along the trees.
// `shortest` (may be null): the shortest route to rank against, found beforehand (from a
// hierarchy); null: the one of stps's forward tree.
ViaAnswer rankVia(std::int64_t nodes, const std::string& path, std::int32_t from, std::int32_t to,
                  std::int32_t top, bool all, const RouteAnswer* shortest = nullptr);

// The route through via node `e.node` after rankVia: back along the forward
// tree to where it leaves the shortest route, on along the reverse tree to
// where it rejoins (at most about 2 * limit nodes).
std::vector<std::int32_t> alternativeNodes(const ViaEntry& e, std::int64_t limit);
// A link from each node to the next (LinkID), 0 where there is none.
std::vector<std::int32_t> linksBetween(const std::vector<std::int32_t>& nodes);

}  // namespace tool
