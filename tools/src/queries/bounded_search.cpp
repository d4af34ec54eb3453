/*
 * Turns a list of links into a compact table of outgoing arcs once, then answers radius queries on
 * it with Dijkstra's algorithm. Nodes are renumbered by their position in the sorted ids_, and the
 * arcs of node i lie in arcs_ from first_[i] up to, not including, first_[i + 1]. A query keeps
 * its search state in locals and translates indices back to node ids as it settles them.
 */
#include "queries/bounded_search.h"

#include <algorithm>
#include <functional>
#include <queue>
#include <tuple>

#include "base/rules.h"

namespace tool {

BoundedSearch::BoundedSearch(const std::vector<Link>& links) {
    for (const Link& l : links) {
        // Both loops must skip the same links, or indexOf would miss an endpoint below. A link of
        // unusable length still adds its nodes, so hasNode() knows them although no arc leads
        // there.
        if (!validDirection(l.direction)) continue;
        ids_.push_back(l.nodeA);
        ids_.push_back(l.nodeB);
    }
    std::sort(ids_.begin(), ids_.end());
    ids_.erase(std::unique(ids_.begin(), ids_.end()), ids_.end());
    struct Entry {
        std::int32_t from, to;
        Arc arc;
    };
    std::vector<Entry> entries;
    for (const Link& l : links) {
        const float stored = viapath::storedLength(l.length);
        if (!validDirection(l.direction)) continue;
        const std::int32_t a = indexOf(l.nodeA), b = indexOf(l.nodeB);
        // A positive direction gives the arc from A to B, a negative one B to A, and 0 gives both.
        if (l.direction >= 0 && viapath::usableArc(a, b, stored))
            entries.push_back({a, b, {b, stored, l.linkId}});
        if (l.direction <= 0 && viapath::usableArc(b, a, stored))
            entries.push_back({b, a, {a, stored, l.linkId}});
    }
    // Stable, so arcs of one node stay in input order, which can decide between equally long
    // paths.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& x, const Entry& y) { return x.from < y.from; });
    first_.assign(ids_.size() + 1, 0);
    // Counts are stored one place up, so the running sum turns them into start offsets:
    // out-degrees 2, 0, 1 give 0, 2, 0, 1 and then 0, 2, 2, 3.
    for (const Entry& e : entries) ++first_[static_cast<std::size_t>(e.from) + 1];
    for (std::size_t i = 1; i < first_.size(); ++i) first_[i] += first_[i - 1];
    arcs_.reserve(entries.size());
    for (const Entry& e : entries) arcs_.push_back(e.arc);
}

std::int32_t BoundedSearch::indexOf(std::int32_t node) const {
    const auto at = std::lower_bound(ids_.begin(), ids_.end(), node);
    return at != ids_.end() && *at == node ? static_cast<std::int32_t>(at - ids_.begin()) : -1;
}

bool BoundedSearch::hasNode(std::int32_t node) const { return indexOf(node) >= 0; }

std::vector<Reached> BoundedSearch::within(std::int32_t source, double limit) const {
    std::vector<Reached> out;
    const std::int32_t s = indexOf(source);
    if (s < 0) return out;
    constexpr float kUnreached = VIAPATH_UNREACHED;  // no distance at or above it
    struct State {
        float dist = kUnreached;
        std::int32_t from = -1, via = 0;
        bool settled = false;
    };
    std::vector<State> state(ids_.size());
    using Item = std::tuple<float, std::int32_t>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
    state[static_cast<std::size_t>(s)].dist = 0;
    queue.emplace(0.0f, s);
    while (!queue.empty()) {
        const auto [d, u] = queue.top();
        queue.pop();
        const std::size_t ui = static_cast<std::size_t>(u);
        State& su = state[ui];
        // The queue cannot lower a key, so an improved node is pushed again; its older, longer
        // entries are dropped here.
        if (su.settled || d != su.dist) continue;
        if (static_cast<double>(d) > limit) break;  // everything left is farther
        su.settled = true;
        out.push_back(
            {ids_[ui], d, su.from < 0 ? 0 : ids_[static_cast<std::size_t>(su.from)], su.via});
        for (std::uint32_t k = first_[ui]; k < first_[ui + 1]; ++k) {
            const Arc& a = arcs_[k];
            const float nd = d + a.length;
            State& sv = state[static_cast<std::size_t>(a.to)];
            // Strictly less: on a tie the predecessor found first stays.
            if (nd < sv.dist && !sv.settled) {
                sv = {nd, u, a.link, false};
                queue.emplace(nd, a.to);
            }
        }
    }
    return out;
}

}  // namespace tool
