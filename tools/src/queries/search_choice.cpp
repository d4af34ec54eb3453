/*
 * Decides between a prepared hierarchy file and a plain search, and turns a hierarchy's answer
 * into a RouteAnswer. The constructor only checks the option; choose() then tries the file beside
 * the topology. From there on a non-null hierarchy_ is the one sign that the hierarchy is in use,
 * and callers pass that pointer to hierarchyRoute.
 */
#include "queries/search_choice.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "inputs/network_load.h"
#include "queries/hierarchy_route.h"

namespace tool {

std::string hierarchyPath(const std::string& topology) {
    const std::string suffix = ".topo";
    // Strictly longer, so a file named just ".topo" becomes ".topo.ch" instead of a bare ".ch";
    // "net.topo" becomes "net.ch".
    if (topology.size() > suffix.size() &&
        topology.compare(topology.size() - suffix.size(), suffix.size(), suffix) == 0)
        return topology.substr(0, topology.size() - suffix.size()) + ".ch";
    return topology + ".ch";
}

SearchChoice::SearchChoice(Args& args) : mode_(args.option("--search", "auto")) {
    if (mode_ != "auto" && mode_ != "hierarchy" && mode_ != "dijkstra")
        fail(kUsage, "--search is hierarchy, dijkstra or auto, not " + mode_);
}

void SearchChoice::choose(const std::string& command, const std::string& topology) {
    if (mode_ == "dijkstra") return;
    const std::string file = hierarchyPath(topology);
    // Only auto stays silent about a missing file; with "hierarchy" the load below fails and
    // reports it.
    if (mode_ == "auto") {
        std::FILE* probe = std::fopen(file.c_str(), "rb");
        if (probe == nullptr) return;  // never prepared: nothing to say
        std::fclose(probe);
    }
    const int status = viapath_hierarchy_load(viapath_default_network(), file.c_str(), &hierarchy_);
    if (status != VIAPATH_OK) {
        const std::string why = viapath_last_error();
        if (mode_ == "hierarchy")
            fail(kFailed, "cannot use " + file + ": " + why + "; run viapath prepare " + topology);
        std::fprintf(stderr, "viapath %s: %s not used (%s); searching the network instead\n",
                     command.c_str(), file.c_str(), why.c_str());
        return;
    }
    if (mode_ == "auto" && viapath_hierarchy_matches_stp(hierarchy_) != 1) {
        viapath_hierarchy_destroy(hierarchy_);
        // Without this the destructor would destroy the hierarchy a second time and name() would
        // still answer "hierarchy".
        hierarchy_ = nullptr;
        std::fprintf(stderr,
                     "viapath %s: %s not used: its exact distances may differ from the "
                     "search's float sums on this network (--search hierarchy uses it)\n",
                     command.c_str(), file.c_str());
        return;
    }
    std::fprintf(stderr, "viapath %s: using the hierarchy %s\n", command.c_str(), file.c_str());
}

RouteAnswer hierarchyRoute(viapath_hierarchy* h, const std::string& path, std::int32_t from,
                           std::int32_t to) {
    HierarchyRoute found;
    const int status = askHierarchyRoute(h, from, to, found);
    if (status == VIAPATH_E_NO_NODE) {
        // The status does not say which end is absent, so `from` is asked about first; when both
        // are absent, `from` is the one named.
        const std::int32_t absent = viapath_has_node(from) ? to : from;
        fail(kNoSuchNode,
             "node " + std::to_string(absent) + " is not in the network; pick a node of " + path);
    }
    if (status != VIAPATH_OK)
        fail(kFailed, std::string("the hierarchy could not answer: ") + viapath_last_error());
    // An OK status with an empty node list means both ends exist but no route joins them.
    if (found.nodes.empty()) fail(kUnreachable, unreachedReason(path, from, to));
    RouteAnswer r;
    r.from = from;
    r.to = to;
    r.nodes = std::move(found.nodes);
    r.linkIds = std::move(found.links);
    for (double d : found.distances) r.distances.push_back(static_cast<float>(d));
    r.length = found.length;
    return r;
}

}  // namespace tool
