// viapath's own search code (viapath::ShortestPathSearch) on arrays built
// here, once in the given node order and once renumbered in breadth-first
// order, to measure what memory locality alone is worth before the library
// adopts such a layout.
#include <algorithm>

#include "paths/search.h"
#include "peers.h"

namespace bench {

namespace {

// Marks a node without a number. Real numbers stay below the node count, so they cannot equal it.
constexpr std::uint32_t kNone = 0xFFFFFFFFu;

// Breadth-first order over all components, starting from index 0.
std::vector<std::uint32_t> breadthFirstNumbers(const ArcArrays& a) {
    // The queue keeps its finished entries, so a node's number is its position in the queue.
    std::vector<std::uint32_t> number(a.nodeCount, kNone), queue;
    queue.reserve(a.nodeCount);
    for (std::uint32_t root = 0; root < a.nodeCount; ++root) {
        if (number[root] != kNone) continue;
        number[root] = static_cast<std::uint32_t>(queue.size());
        queue.push_back(root);
        // Starts at the root just pushed, not at 0: if the first root reached five nodes, the next
        // root gets number 5 and the scan goes on from there.
        for (std::size_t head = queue.size() - 1; head < queue.size(); ++head) {
            const std::uint32_t u = queue[head];
            for (std::uint32_t e = a.firstOut[u]; e < a.firstOut[u + 1]; ++e) {
                const std::uint32_t v = a.head[e];
                if (number[v] != kNone) continue;
                // Nodes are numbered when pushed, not when taken out, so a node reached by two
                // arcs enters the queue once.
                number[v] = static_cast<std::uint32_t>(queue.size());
                queue.push_back(v);
            }
        }
    }
    return number;
}

// Callers keep using the original node numbers; number_ translates them on the way in and out,
// while the arrays stay in the new order.
class CoreSearch final : public OneToAll {
public:
    CoreSearch(const ArcArrays& a, bool renumber) {
        const std::uint32_t n = a.nodeCount;
        if (renumber) {
            number_ = breadthFirstNumbers(a);
        } else {
            // The identity numbering sends both layouts through the same lookups, so they differ
            // in memory order alone.
            number_.resize(n);
            for (std::uint32_t v = 0; v < n; ++v) number_[v] = v;
        }
        std::vector<std::uint32_t> old(n);
        // The inverse of number_: numbers {1, 2, 0} give old {2, 0, 1}.
        for (std::uint32_t v = 0; v < n; ++v) old[number_[v]] = v;
        firstOut_.assign(n + 1, 0);
        arcs_.reserve(a.arcCount());
        for (std::uint32_t x = 0; x < n; ++x) {
            const std::uint32_t v = old[x];
            // A node's arcs keep their order; only their heads are renumbered. The end offset is
            // set once they are in.
            for (std::uint32_t e = a.firstOut[v]; e < a.firstOut[v + 1]; ++e)
                arcs_.push_back(viapath::Arc{number_[a.head[e]], a.length[e]});
            firstOut_[x + 1] = static_cast<std::uint32_t>(arcs_.size());
        }
        distance_.resize(n);
        predecessor_.resize(n);
        search_.reserve(n, arcs_.size());
    }
    void run(std::uint32_t source) override {
        const viapath::SearchGraph g{firstOut_.data(), arcs_.data(), distance_.size()};
        // The predecessors written here are in the new numbering.
        search_.run(g, number_[source], distance_.data(), predecessor_.data());
    }
    float distance(std::uint32_t v) const override { return distance_[number_[v]]; }

private:
    std::vector<std::uint32_t> number_;
    std::vector<std::uint32_t> firstOut_;
    std::vector<viapath::Arc> arcs_;
    std::vector<float> distance_;
    std::vector<viapath::NodeIndex> predecessor_;
    viapath::ShortestPathSearch search_;
};

}  // namespace

std::unique_ptr<OneToAll> makeCoreSearch(const ArcArrays& g, bool breadthFirstOrder) {
    return std::make_unique<CoreSearch>(g, breadthFirstOrder);
}

}  // namespace bench
