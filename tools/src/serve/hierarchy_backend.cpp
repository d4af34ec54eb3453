#include "hierarchy_backend.h"

#include <stdexcept>
#include <string>

namespace serve {
namespace {

constexpr std::int32_t kRouteRoom = 4096;

[[noreturn]] void failed(const char* what) {
    throw std::runtime_error(std::string("the hierarchy could not answer the ") + what + ": " +
                             viapath_last_error());
}

}  // namespace

bool HierarchyBackend::route(std::int32_t from, std::int32_t to, Path& out) {
    // Room for most routes at once: asking for the size first would cost a
    // whole query of its own.
    std::int32_t count = 0;
    double length = 0;
    out.nodes.resize(kRouteRoom);
    out.links.resize(kRouteRoom);
    int status = viapath_hierarchy_route(hierarchy_, from, to, &length, out.nodes.data(),
                                         out.links.data(), kRouteRoom, &count);
    if (status == VIAPATH_OK && count == 0) return false;
    if (status == VIAPATH_MORE_ROOM) {
        out.nodes.resize(static_cast<std::size_t>(count));
        out.links.resize(static_cast<std::size_t>(count));
        status = viapath_hierarchy_route(hierarchy_, from, to, &length, out.nodes.data(),
                                         out.links.data(), count, &count);
    }
    if (status != VIAPATH_OK || count < 1) failed("route");
    out.nodes.resize(static_cast<std::size_t>(count));
    out.links.resize(static_cast<std::size_t>(count) - 1);
    // Every part of a shortest route is one, and the hierarchy's exact sums
    // along its route are its distances: one more query instead of a backward
    // search from every node of the route.
    out.weights.resize(out.nodes.size());
    if (viapath_hierarchy_route_distances(hierarchy_, from, to, out.weights.data(), count,
                                          &count) != VIAPATH_OK ||
        static_cast<std::size_t>(count) != out.nodes.size())
        failed("distances along a route");
    out.weight = length;
    return true;
}

std::vector<Path> HierarchyBackend::routes(std::int32_t from, std::int32_t to, int extra) {
    std::vector<Path> found(1);
    if (!route(from, to, found[0])) return {};
    if (extra <= 0 || from == to) return found;
    std::vector<Path> more = alternatives(from, to, extra);
    for (Path& p : more) found.push_back(std::move(p));
    return found;
}

std::vector<float> HierarchyBackend::table(const std::vector<std::int32_t>& sources,
                                           const std::vector<std::int32_t>& targets) {
    std::vector<double> cells(sources.size() * targets.size());
    std::vector<float> out(cells.size());
    if (cells.empty()) return out;
    // A few rows are not worth starting threads for.
    const int threads = sources.size() >= 8 ? 0 : 1;
    if (viapath_hierarchy_matrix(
            hierarchy_, sources.data(), static_cast<std::int32_t>(sources.size()), targets.data(),
            static_cast<std::int32_t>(targets.size()), threads, cells.data()) != VIAPATH_OK)
        failed("table");
    for (std::size_t i = 0; i < cells.size(); ++i) out[i] = static_cast<float>(cells[i]);
    return out;
}

}  // namespace serve
