// Whether route, matrix and via answer from a prepared hierarchy (NET.ch
// beside NET.topo, written by `viapath prepare`) or by searching the
// network: --search hierarchy|dijkstra|auto, auto by default.
#pragma once

#include <cstdint>
#include <string>

#include "app/cli.h"
#include "queries/route_query.h"
#include "viapath_ext.h"

namespace tool {

// NET.topo -> NET.ch; any other name gets .ch appended.
std::string hierarchyPath(const std::string& topology);

// The search a command uses, chosen once after the network is loaded.
class SearchChoice {
public:
    // Reads --search. Throws Failure (kUsage) for another value.
    explicit SearchChoice(Args& args);
    SearchChoice(const SearchChoice&) = delete;
    SearchChoice& operator=(const SearchChoice&) = delete;
    ~SearchChoice() { viapath_hierarchy_destroy(hierarchy_); }

    // After the network of `topology` is loaded: auto takes the hierarchy
    // file when it is there, current and gives stp's numbers; hierarchy
    // insists on it. A note on standard error says what was used whenever a
    // hierarchy file is involved. Throws Failure (kFailed) when a hierarchy
    // was asked for and cannot be had.
    void choose(const std::string& command, const std::string& topology);

    viapath_hierarchy* hierarchy() const { return hierarchy_; }
    const char* name() const { return hierarchy_ != nullptr ? "hierarchy" : "dijkstra"; }

private:
    std::string mode_;
    viapath_hierarchy* hierarchy_ = nullptr;
};

// The route from `from` to `to` on the hierarchy, as findRoute gives it:
// the same failures, distances from `from` at every node.
RouteAnswer hierarchyRoute(viapath_hierarchy* h, const std::string& path, std::int32_t from,
                           std::int32_t to);

}  // namespace tool
