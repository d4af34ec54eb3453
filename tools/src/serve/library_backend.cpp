#include "library_backend.h"

#include <stdexcept>

#include "base/rules.h"
#include "queries/route_query.h"
#include "viapath.h"
#include "viapath_ext.h"

namespace serve {
namespace {

bool reached(std::int32_t node) {
    const double d = pv(node, 1);
    return d != -1.0 && static_cast<float>(d) != viapath::kUnreachedDistance;
}

// Follows pi(n, mode) from `node` until `end`: the nodes met, `node` first.
std::vector<std::int32_t> chain(std::int32_t node, std::int32_t end, int mode, std::int64_t limit) {
    std::vector<std::int32_t> nodes{node};
    for (std::int32_t n = node; n != end;) {
        n = pi(n, mode);
        if (n == 0)
            throw std::runtime_error("the route passes node 0, which pi and pv cannot report on");
        if (static_cast<std::int64_t>(nodes.size()) > limit)
            throw std::runtime_error("the search's trees do not lead back to the route's ends");
        nodes.push_back(n);
    }
    return nodes;
}

}  // namespace

std::unique_lock<std::timed_mutex> LibraryBackend::hold() {
    std::unique_lock<std::timed_mutex> lock(library_, std::defer_lock);
    if (!lock.try_lock_for(wait_)) throw Busy();
    return lock;
}

// After stp(from): the route to `to` exactly as `viapath route` reads it.
bool LibraryBackend::searchedRoute(std::int32_t from, std::int32_t to, Path& out) {
    if (!stp(from)) throw std::runtime_error("the library could not search (out of memory)");
    if (!reached(to)) return false;
    const std::vector<std::int32_t> back = chain(to, from, 1, nodes_);
    out.nodes.assign(back.rbegin(), back.rend());
    out.weights.clear();
    for (std::int32_t n : out.nodes) out.weights.push_back(static_cast<float>(pv(n, 1)));
    out.weight = pv(to, 1);
    // The links the search travelled, which LinkID cannot tell among parallel ones.
    out.links.clear();
    for (std::size_t i = 1; i < out.nodes.size(); ++i) {
        std::int32_t link = 0;
        viapath_tree_link(out.nodes[i], &link);
        out.links.push_back(link);
    }
    return true;
}

// After stps(from, to): the route from `from` through `via` to `to`.
bool LibraryBackend::viaRoute(std::int32_t from, std::int32_t via, std::int32_t to, Path& out) {
    const std::vector<std::int32_t> back = chain(via, from, 1, nodes_);
    const std::vector<std::int32_t> on = chain(via, to, -1, nodes_);
    out.nodes.assign(back.rbegin(), back.rend());
    out.nodes.insert(out.nodes.end(), on.begin() + 1, on.end());
    const double atVia = static_cast<float>(pv(via, 1));
    const double rest = static_cast<float>(pv(via, -1));
    out.weights.clear();
    for (auto it = back.rbegin(); it != back.rend(); ++it)
        out.weights.push_back(static_cast<float>(pv(*it, 1)));
    for (std::size_t i = 1; i < on.size(); ++i)
        out.weights.push_back(atVia + rest - static_cast<float>(pv(on[i], -1)));
    out.weight = pv(via, 0);
    out.links = tool::linksBetween(out.nodes);
    return true;
}

bool LibraryBackend::route(std::int32_t from, std::int32_t to, Path& out) {
    const auto lock = hold();
    return searchedRoute(from, to, out);
}

std::vector<Path> LibraryBackend::alternatives(std::int32_t from, std::int32_t to, int extra) {
    const auto lock = hold();
    // The alternatives of `viapath via`: detours grouped, each by its best via node.
    const tool::ViaAnswer via = tool::rankVia(nodes_, path_, from, to, extra, false);
    std::vector<Path> found;
    for (const tool::ViaEntry& e : via.entries) {
        found.emplace_back();
        viaRoute(from, e.node, to, found.back());
    }
    return found;
}

std::vector<Path> LibraryBackend::routes(std::int32_t from, std::int32_t to, int extra) {
    std::vector<Path> found(1);
    {
        const auto lock = hold();
        if (!searchedRoute(from, to, found[0])) return {};
    }
    if (extra <= 0 || from == to) return found;
    for (Path& p : alternatives(from, to, extra)) found.push_back(std::move(p));
    return found;
}

std::vector<float> LibraryBackend::table(const std::vector<std::int32_t>& sources,
                                         const std::vector<std::int32_t>& targets) {
    std::vector<float> out(sources.size() * targets.size());
    if (out.empty()) return out;
    const auto lock = hold();
    // A few rows are not worth starting threads for.
    const int threads = sources.size() >= 8 ? 0 : 1;
    const int status =
        viapath_matrix(sources.data(), static_cast<std::int32_t>(sources.size()), targets.data(),
                       static_cast<std::int32_t>(targets.size()), threads, out.data());
    if (status != VIAPATH_OK)
        throw std::runtime_error(std::string("the library's matrix failed: ") +
                                 viapath_last_error());
    return out;
}

// Snapping reads the coordinates only, which no call of the server changes:
// the library lets any number of threads snap beside a search, so it takes no
// lock and a route the hierarchy answers never waits behind alternatives.
bool LibraryBackend::nearest(double x, double y, Snap& out) {
    if (viapath_nearest_node(x, y, &out.node, &out.distance) != VIAPATH_OK) return false;
    if (!viapath_has_node(out.node)) return false;
    return viapath_node_coords(out.node, &out.x, &out.y) == VIAPATH_OK;
}

}  // namespace serve
