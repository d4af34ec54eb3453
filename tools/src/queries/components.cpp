/*
 * Counts strongly connected components and tests whether one node can reach another. Both
 * functions first collect the endpoint ids and let buildAdjacency turn them and their arcs into a
 * compact table over sorted positions. The component count then runs Tarjan's algorithm with an
 * explicit call stack, and the reachability test walks depth first from the start. Results are
 * translated back from positions to node ids.
 */
#include "queries/components.h"

#include <algorithm>

namespace tool {
namespace {

// Sorted distinct node ids and first-out adjacency over their positions.
struct Adjacency {
    std::vector<std::int32_t> ids;
    std::vector<std::uint32_t> firstOut, head;

    // The id must be present: for a missing one this returns the position where it would be
    // inserted, which may be another node's or one past the end.
    std::uint32_t indexOf(std::int32_t id) const {
        return static_cast<std::uint32_t>(std::lower_bound(ids.begin(), ids.end(), id) -
                                          ids.begin());
    }
};

// Calls forEachArc twice, first to count the arcs of each node and then to place them, so it must
// give the same arcs both times, with endpoints that are all in ids.
template <class ForEachArc>
Adjacency buildAdjacency(std::vector<std::int32_t> ids, ForEachArc forEachArc) {
    Adjacency g;
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    ids.shrink_to_fit();
    g.ids.swap(ids);
    const std::size_t n = g.ids.size();
    g.firstOut.assign(n + 1, 0);
    forEachArc([&](std::int32_t a, std::int32_t) { ++g.firstOut[g.indexOf(a) + 1]; });
    for (std::size_t i = 0; i < n; ++i) g.firstOut[i + 1] += g.firstOut[i];
    g.head.resize(g.firstOut[n]);
    // The next free slot of each node. It is a copy because the second pass advances it, while
    // firstOut must keep the starts.
    std::vector<std::uint32_t> fill(g.firstOut.begin(), g.firstOut.end() - 1);
    forEachArc(
        [&](std::int32_t a, std::int32_t b) { g.head[fill[g.indexOf(a)]++] = g.indexOf(b); });
    return g;
}

}  // namespace

ComponentSummary stronglyConnectedComponents(const std::vector<std::uint64_t>& oneWay,
                                             const std::vector<std::uint64_t>& twoWay) {
    std::vector<std::int32_t> endpoints;
    endpoints.reserve(2 * (oneWay.size() + twoWay.size()));
    for (const auto* keys : {&oneWay, &twoWay})
        for (const std::uint64_t k : *keys) {
            endpoints.push_back(keyFrom(k));
            endpoints.push_back(keyTo(k));
        }
    const Adjacency g = buildAdjacency(std::move(endpoints), [&](auto arc) {
        for (const std::uint64_t k : oneWay) arc(keyFrom(k), keyTo(k));
        for (const std::uint64_t k : twoWay) {
            arc(keyFrom(k), keyTo(k));
            arc(keyTo(k), keyFrom(k));
        }
    });
    const std::size_t n = g.ids.size();
    const std::vector<std::uint32_t>& firstOut = g.firstOut;
    const std::vector<std::uint32_t>& head = g.head;

    // Tarjan's algorithm without recursion: road networks make deep paths.
    constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    // order is the number a node got when first visited, low the smallest such number found so far
    // for its component, and nextArc the place where its arc scan resumes.
    std::vector<std::uint32_t> order(n, kNone), low(n, 0), nextArc(n, 0);
    std::vector<char> onStack(n, 0);
    std::vector<std::uint32_t> stack, call;
    ComponentSummary s;
    s.nodes = static_cast<std::int64_t>(n);
    s.hasNodeZero = std::binary_search(g.ids.begin(), g.ids.end(), 0);
    std::uint32_t counter = 0;
    for (std::uint32_t root = 0; root < n; ++root) {
        if (order[root] != kNone) continue;
        call.push_back(root);
        order[root] = low[root] = counter++;
        nextArc[root] = firstOut[root];
        stack.push_back(root);
        onStack[root] = 1;
        while (!call.empty()) {
            const std::uint32_t v = call.back();
            // Takes one arc per turn. A node seen for the first time is pushed on call and handled
            // before v goes on, as a recursive call would be.
            if (nextArc[v] < firstOut[v + 1]) {
                const std::uint32_t w = head[nextArc[v]++];
                if (order[w] == kNone) {
                    order[w] = low[w] = counter++;
                    nextArc[w] = firstOut[w];
                    stack.push_back(w);
                    onStack[w] = 1;
                    call.push_back(w);
                } else if (onStack[w]) {
                    // A visited node that is no longer on the stack belongs to a finished
                    // component and must not lower v.
                    low[v] = std::min(low[v], order[w]);
                }
                continue;
            }
            call.pop_back();
            // The step after a recursive return: the parent takes over what its child could reach.
            if (!call.empty()) low[call.back()] = std::min(low[call.back()], low[v]);
            // Only the first visited node of a component keeps low equal to order; the nodes above
            // it on the stack are the rest. With arcs 1 to 2, 2 to 1 and 2 to 3, node 3 closes
            // alone, then node 2 has low 0 but order 1 and is passed over, and node 1 closes the
            // component {1, 2}.
            if (low[v] != order[v]) continue;
            std::int64_t size = 0;
            std::int32_t smallest = g.ids[v];
            std::uint32_t w;
            do {
                w = stack.back();
                stack.pop_back();
                onStack[w] = 0;
                ++size;
                smallest = std::min(smallest, g.ids[w]);
            } while (w != v);
            ++s.components;
            // Equal sizes are settled by the smaller id, so the answer does not depend on the
            // order in which components are found.
            if (size > s.largest || (size == s.largest && smallest < s.largestSmallestId)) {
                s.largest = size;
                s.largestSmallestId = smallest;
            }
        }
    }
    return s;
}

bool linked(const std::vector<Link>& links, std::int32_t from, std::int32_t to) {
    auto travelled = [](const Link& l) {
        return validDirection(l.direction) && usableLength(l.length);
    };
    // A link from a node to itself adds its node here but no arc below, so such a node still
    // counts as reaching itself.
    std::vector<std::int32_t> endpoints;
    for (const Link& l : links)
        if (travelled(l)) {
            endpoints.push_back(l.nodeA);
            endpoints.push_back(l.nodeB);
        }
    const Adjacency g = buildAdjacency(std::move(endpoints), [&](auto arc) {
        for (const Link& l : links) {
            if (!travelled(l) || l.nodeA == l.nodeB) continue;
            if (l.direction >= 0) arc(l.nodeA, l.nodeB);
            if (l.direction <= 0) arc(l.nodeB, l.nodeA);
        }
    });
    // An id that no travelled link touches gives false, even when from equals to. The check also
    // has to precede indexOf, which needs ids that are present.
    if (!std::binary_search(g.ids.begin(), g.ids.end(), from) ||
        !std::binary_search(g.ids.begin(), g.ids.end(), to))
        return false;
    std::vector<char> seen(g.ids.size(), 0);
    std::vector<std::uint32_t> todo{g.indexOf(from)};
    seen[todo[0]] = 1;
    const std::uint32_t target = g.indexOf(to);
    while (!todo.empty()) {
        const std::uint32_t v = todo.back();
        todo.pop_back();
        if (v == target) return true;
        for (std::uint32_t k = g.firstOut[v]; k < g.firstOut[v + 1]; ++k)
            if (!seen[g.head[k]]) {
                seen[g.head[k]] = 1;
                todo.push_back(g.head[k]);
            }
    }
    return false;
}

}  // namespace tool
