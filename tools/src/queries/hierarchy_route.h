// A shortest route from a prepared hierarchy, with the distance from its
// start at each of its nodes: what the tool's route and the server's
// hierarchy backend both ask for.
#pragma once

#include <cstdint>
#include <vector>

#include "viapath_ext.h"

namespace tool {

struct HierarchyRoute {
    double length = 0;
    std::vector<std::int32_t> nodes;   // empty when `to` is not reached
    std::vector<std::int32_t> links;   // one fewer than nodes
    std::vector<double> distances;     // from `from`, at each node
    bool distancesFailed = false;      // the route was had, its distances not
};

// VIAPATH_OK, or the status of the call that failed (viapath_last_error()
// says why). The route is asked with room for most routes at once: asking
// for its size first would cost a whole query of its own.
int askHierarchyRoute(viapath_hierarchy* h, std::int32_t from, std::int32_t to,
                      HierarchyRoute& out);

}  // namespace tool
