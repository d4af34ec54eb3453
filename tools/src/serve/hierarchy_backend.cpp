#include "hierarchy_backend.h"

#include <stdexcept>
#include <string>
#include <utility>

#include "queries/hierarchy_route.h"

namespace serve {
namespace {

[[noreturn]] void failed(const char* what) {
    throw std::runtime_error(std::string("the hierarchy could not answer the ") + what + ": " +
                             viapath_last_error());
}

}  // namespace

bool HierarchyBackend::route(std::int32_t from, std::int32_t to, Path& out) {
    // Every part of a shortest route is one, and the hierarchy's exact sums
    // along its route are its distances: no search to each of its nodes.
    tool::HierarchyRoute found;
    if (tool::askHierarchyRoute(hierarchy_, from, to, found) != VIAPATH_OK)
        failed(found.distancesFailed ? "distances along a route" : "route");
    if (found.nodes.empty()) return false;
    out.nodes = std::move(found.nodes);
    out.links = std::move(found.links);
    out.weights = std::move(found.distances);
    out.weight = found.length;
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
