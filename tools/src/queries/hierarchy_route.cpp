/*
 * Fetches a route from the hierarchy and then, in a separate call, the distances along it. The
 * arrays are first sized generously and cut to the reported count afterwards. A failing call's
 * status is returned, and a failure of the distances alone leaves nodes and links filled.
 */
#include "queries/hierarchy_route.h"

namespace tool {
namespace {
constexpr std::int32_t kRouteRoom = 4096;
}  // namespace

int askHierarchyRoute(viapath_hierarchy* h, std::int32_t from, std::int32_t to,
                      HierarchyRoute& out) {
    std::int32_t count = 0;
    out.nodes.resize(kRouteRoom);
    out.links.resize(kRouteRoom);
    int status = viapath_hierarchy_route(h, from, to, &out.length, out.nodes.data(),
                                         out.links.data(), kRouteRoom, &count);
    // count now holds the room needed, so a route of 5000 nodes is asked for again with exactly
    // 5000.
    if (status == VIAPATH_MORE_ROOM) {
        out.nodes.resize(static_cast<std::size_t>(count));
        out.links.resize(static_cast<std::size_t>(count));
        status = viapath_hierarchy_route(h, from, to, &out.length, out.nodes.data(),
                                         out.links.data(), count, &count);
    }
    if (status != VIAPATH_OK) return status;
    out.nodes.resize(static_cast<std::size_t>(count));
    // Five nodes have four links; the test for 0 keeps an empty route from wrapping around to a
    // huge size.
    out.links.resize(count > 0 ? static_cast<std::size_t>(count) - 1 : 0);
    out.distances.resize(out.nodes.size());
    if (count == 0) return VIAPATH_OK;
    status = viapath_hierarchy_route_distances(h, from, to, out.distances.data(), count, &count);
    if (status == VIAPATH_OK && static_cast<std::size_t>(count) != out.nodes.size())
        status = VIAPATH_MORE_ROOM;  // a different route than the one just given
    out.distancesFailed = status != VIAPATH_OK;
    return status;
}

}  // namespace tool
