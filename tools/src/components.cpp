/*
 * Counts the strongly connected components of a directed graph and keeps the size and smallest
 * node id of the largest. Node ids are first mapped to dense indices, then the allowed travel
 * directions are packed into one arc array indexed by offsets, and a depth-first search with its
 * own call stack closes components one at a time. The order of the links does not affect the
 * result, because a tie in size goes to the component with the smaller node id.
 */
#include "components.h"

#include <algorithm>
#include <unordered_map>

namespace tool {

ComponentSummary stronglyConnectedComponents(const std::vector<Link>& links) {
    // Dense indices and an adjacency array (first-out offsets) of the travel
    // directions.
    std::unordered_map<std::int32_t, std::uint32_t> index;
    std::vector<std::int32_t> ids;
    auto indexOf = [&](std::int32_t id) {
        auto it = index.emplace(id, static_cast<std::uint32_t>(ids.size()));
        if (it.second) ids.push_back(id);
        return it.first->second;
    };
    std::vector<std::pair<std::uint32_t, std::uint32_t>> arcs;
    for (const Link& l : links) {
        if (!validDirection(l.direction)) continue;
        const std::uint32_t a = indexOf(l.nodeA), b = indexOf(l.nodeB);
        // Direction 0 passes both tests and gives two arcs; 1 gives only a to b, and -1 only b to
        // a.
        if (l.direction >= 0) arcs.emplace_back(a, b);
        if (l.direction <= 0) arcs.emplace_back(b, a);
    }
    const std::size_t n = ids.size();
    std::vector<std::uint32_t> firstOut(n + 1, 0), head(arcs.size());
    // Counting one slot to the right makes the running sum leave firstOut[v] at the start of v's
    // arcs and firstOut[v + 1] at their end: out-degrees 2, 0, 1 become 0, 2, 2, 3.
    for (const auto& a : arcs) ++firstOut[a.first + 1];
    for (std::size_t i = 0; i < n; ++i) firstOut[i + 1] += firstOut[i];
    {
        std::vector<std::uint32_t> fill(firstOut.begin(), firstOut.end() - 1);
        for (const auto& a : arcs) head[fill[a.first]++] = a.second;
    }

    // Tarjan's algorithm without recursion: road networks make deep paths.
    constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    std::vector<std::uint32_t> order(n, kNone), low(n, 0), nextArc(n, 0);
    std::vector<char> onStack(n, 0);
    std::vector<std::uint32_t> stack, call;
    ComponentSummary s;
    s.nodes = static_cast<std::int64_t>(n);
    s.hasNodeZero = index.count(0) != 0;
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
            if (nextArc[v] < firstOut[v + 1]) {
                const std::uint32_t w = head[nextArc[v]++];
                if (order[w] == kNone) {
                    order[w] = low[w] = counter++;
                    nextArc[w] = firstOut[w];
                    stack.push_back(w);
                    onStack[w] = 1;
                    call.push_back(w);
                } else if (onStack[w]) {
                    // An arc into a component already closed is ignored, as it gives no way back
                    // to v.
                    low[v] = std::min(low[v], order[w]);
                }
                continue;
            }
            call.pop_back();
            // Hands the finished node's low to its caller, which a recursive version would do on
            // return.
            if (!call.empty()) low[call.back()] = std::min(low[call.back()], low[v]);
            // Equality means that nothing reached from v leads to an older open node, so v and all
            // above it on the stack form one component.
            if (low[v] != order[v]) continue;
            std::int64_t size = 0;
            std::int32_t smallest = ids[v];
            std::uint32_t w;
            do {
                w = stack.back();
                stack.pop_back();
                onStack[w] = 0;
                ++size;
                smallest = std::min(smallest, ids[w]);
            } while (w != v);
            ++s.components;
            if (size > s.largest || (size == s.largest && smallest < s.largestSmallestId)) {
                s.largest = size;
                s.largestSmallestId = smallest;
            }
        }
    }
    return s;
}

}  // namespace tool
