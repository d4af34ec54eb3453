#include "queries/route_query.h"

#include <unordered_map>
#include <unordered_set>

#include "app/cli.h"
#include "base/rules.h"
#include "viapath.h"
#include "viapath_ext.h"

namespace tool {
namespace {

using viapath::kUnreachedDistance;

// pv(n, 1) after a search tells apart what pi(n, 1) cannot, since node ids
// -1 and -2 are legal: -1.0 means no node n, the unreached distance means
// unreached, anything else is a reached node.
enum class Reach { Absent, Unreached, Reached };
Reach reachOf(std::int32_t node, viapath_network* on = viapath_default_network()) {
    const double d = viapath_net_pv(on, node, 1);
    if (d == -1.0) return Reach::Absent;
    if (static_cast<float>(d) == kUnreachedDistance) return Reach::Unreached;
    return Reach::Reached;
}

[[noreturn]] void absent(std::int32_t node, const std::string& path) {
    fail(kNoSuchNode,
         "node " + std::to_string(node) + " is not in the network; pick a node of " + path);
}
[[noreturn]] void unreachable(const std::string& path, std::int32_t a, std::int32_t b) {
    fail(kUnreachable, unreachedReason(path, a, b));
}

// Nodes of the shortest route found by the last forward search, `to` first.
std::vector<std::int32_t> predecessorChain(std::int32_t from, std::int32_t to, std::int64_t limit,
                                           viapath_network* on = viapath_default_network()) {
    std::vector<std::int32_t> nodes{to};
    for (std::int32_t n = to; n != from;) {
        if (static_cast<std::int64_t>(nodes.size()) > limit)
            fail(kFailed, "the predecessors from node " + std::to_string(to) +
                              " do not lead back to node " + std::to_string(from) +
                              "; please report this");
        n = viapath_net_pi(on, n, 1);
        if (n == 0)
            fail(kFailed,
                 "the route passes node 0, which pi and pv cannot report on; renumber node 0");
        nodes.push_back(n);
    }
    return nodes;
}

// The link the search travelled into each node after the first: the
// library's own answer, since LinkID names only the newest of parallel links
// and the search's choice among them is its own rule. Every such node was
// reached, so each has a link.
std::vector<std::int32_t> treeLinks(const std::vector<std::int32_t>& nodes, viapath_network* on) {
    std::vector<std::int32_t> ids;
    ids.reserve(nodes.empty() ? 0 : nodes.size() - 1);
    for (std::size_t i = 1; i < nodes.size(); ++i) {
        std::int32_t link = 0;
        if (viapath_net_tree_link(on, nodes[i], &link) != VIAPATH_OK)
            fail(kFailed, "the library names no link into node " + std::to_string(nodes[i]) +
                              " of the route");
        ids.push_back(link);
    }
    return ids;
}

// For every node asked about, the first node of `route` met when following
// pi(n, mode) from it (mode 1: back toward the start, -1: on toward the end);
// shared tails of the search trees are followed once.
class RouteContact {
public:
    RouteContact(const std::unordered_set<std::int32_t>& route, int mode, std::int64_t nodes)
        : route_(route), mode_(mode), nodes_(nodes) {}
    std::int32_t of(std::int32_t node) {
        std::vector<std::int32_t> walked;
        std::int32_t n = node, hit = 0;
        for (;;) {
            if (route_.count(n)) {
                hit = n;
                break;
            }
            const auto known = memo_.find(n);
            if (known != memo_.end()) {
                hit = known->second;
                break;
            }
            walked.push_back(n);
            const std::int32_t next = pi(n, mode_);
            // Node 0 cannot be followed, and the trees end at their roots,
            // which lie on the route; anything else means no contact (0).
            if (next == 0 || next == n || static_cast<std::int64_t>(walked.size()) > nodes_) break;
            n = next;
        }
        for (std::int32_t w : walked) memo_[w] = hit;
        return hit;
    }

private:
    const std::unordered_set<std::int32_t>& route_;
    const int mode_;
    const std::int64_t nodes_;
    std::unordered_map<std::int32_t, std::int32_t> memo_;
};

// One alternative: where it leaves the shortest route, where it rejoins it,
// and its length (two detours between the same nodes differ in length).
struct AlternativeKey {
    std::int32_t leaves, rejoins;
    float total;
    bool operator==(const AlternativeKey& o) const {
        return leaves == o.leaves && rejoins == o.rejoins && total == o.total;
    }
};
struct AlternativeHash {
    std::size_t operator()(const AlternativeKey& k) const {
        const std::uint64_t ends =
            (static_cast<std::uint64_t>(static_cast<std::uint32_t>(k.leaves)) << 32) |
            static_cast<std::uint32_t>(k.rejoins);
        return std::hash<std::uint64_t>()(ends) ^ std::hash<float>()(k.total);
    }
};

}  // namespace

RouteAnswer findRoute(const LoadedNetwork& net, const std::string& path, std::int32_t from,
                      std::int32_t to, viapath_network* on) {
    if (on == nullptr) on = viapath_default_network();
    if (!viapath_net_stp(on, from)) {
        if (reachOf(from, on) == Reach::Absent) absent(from, path);
        fail(kFailed, "the library could not search (out of memory); try a smaller network");
    }
    switch (reachOf(to, on)) {
        case Reach::Absent:
            absent(to, path);
        case Reach::Unreached:
            unreachable(path, from, to);
        case Reach::Reached:
            break;
    }
    const std::vector<std::int32_t> back = predecessorChain(from, to, net.report.nodes, on);
    RouteAnswer r;
    r.from = from;
    r.to = to;
    r.nodes.assign(back.rbegin(), back.rend());
    for (std::int32_t n : r.nodes)
        r.distances.push_back(static_cast<float>(viapath_net_pv(on, n, 1)));
    r.linkIds = treeLinks(r.nodes, on);
    r.length = viapath_net_pv(on, to, 1);
    return r;
}

ViaAnswer rankVia(std::int64_t nodes, const std::string& path, std::int32_t from, std::int32_t to,
                  std::int32_t top, bool all, const RouteAnswer* shortest) {
    if (!stps(from, to)) {
        // stps fails before its first search when `from` is absent, and after
        // it when `to` is absent; otherwise it had no memory.
        if (reachOf(from) == Reach::Absent) absent(from, path);
        if (reachOf(to) == Reach::Absent) absent(to, path);
        fail(kFailed,
             "the library could not rank the via nodes (out of memory); try a smaller network");
    }
    if (reachOf(to) != Reach::Reached) unreachable(path, from, to);
    ViaAnswer v;
    v.from = from;
    v.to = to;
    v.listed = pi(0, 0);
    // Both trees' roots lie on any route from `from` to `to`, so every walk
    // below meets the shortest route, whichever of equally short ones it is.
    const std::vector<std::int32_t> chain =
        shortest != nullptr ? shortest->nodes : predecessorChain(from, to, nodes);
    v.shortest = shortest != nullptr ? shortest->length : pv(to, 1);
    v.routeLinks = static_cast<std::int32_t>(chain.size()) - 1;
    const std::unordered_set<std::int32_t> route(chain.begin(), chain.end());
    RouteContact leaving(route, 1, nodes), rejoining(route, -1, nodes);
    std::unordered_map<AlternativeKey, std::size_t, AlternativeHash>
        groupOf;  // -> index in entries
    if (all) v.alternatives = v.listed;
    for (std::int32_t k = 1; k <= v.listed; ++k) {
        if (all && k > top) break;
        ViaEntry e;
        e.position = k;
        e.node = pi(0, k);
        e.total = pv(0, k);
        e.detour = static_cast<float>(e.total) - static_cast<float>(v.shortest);
        e.onRoute = route.count(e.node) > 0;
        e.leaves = e.onRoute ? e.node : leaving.of(e.node);
        e.rejoins = e.onRoute ? e.node : rejoining.of(e.node);
        if (all) {
            v.entries.push_back(e);
            continue;
        }
        if (e.onRoute) continue;
        ++v.offRoute;
        const auto [it, fresh] = groupOf.emplace(
            AlternativeKey{e.leaves, e.rejoins, static_cast<float>(e.total)}, v.entries.size());
        if (!fresh) {
            ++v.entries[it->second].groupSize;
            continue;
        }
        ++v.alternatives;
        v.entries.push_back(e);
    }
    // Every group was needed for its size; only the best `top` are shown.
    if (!all && static_cast<std::int32_t>(v.entries.size()) > top)
        v.entries.resize(static_cast<std::size_t>(top));
    return v;
}

std::vector<std::int32_t> alternativeNodes(const ViaEntry& e, std::int64_t limit) {
    std::vector<std::int32_t> back{e.node};
    for (std::int32_t n = e.node;
         n != e.leaves && static_cast<std::int64_t>(back.size()) <= limit;) {
        n = pi(n, 1);
        if (n == 0) break;  // pi cannot be asked about node 0
        back.push_back(n);
    }
    std::vector<std::int32_t> nodes(back.rbegin(), back.rend());
    for (std::int32_t n = e.node;
         n != e.rejoins && static_cast<std::int64_t>(nodes.size()) <= 2 * limit;) {
        n = pi(n, -1);
        if (n == 0) break;
        nodes.push_back(n);
    }
    return nodes;
}

std::vector<std::int32_t> linksBetween(const std::vector<std::int32_t>& nodes) {
    std::vector<std::int32_t> links;
    for (std::size_t k = 0; k + 1 < nodes.size(); ++k) {
        const int link = LinkID(nodes[k], nodes[k + 1], 1);
        links.push_back(link == -1 ? 0 : link);
    }
    return links;
}

}  // namespace tool
