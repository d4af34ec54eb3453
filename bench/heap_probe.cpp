// An alternative heap measured beside the library's search: the same
// visiting order as viapath::ShortestPathSearch (key = distance bits << 32 |
// arrival number) from a 4-ary heap of (key, node) entries with a settled flag
// per node, instead of the library's binary heap of bare keys with an arrival
// table. Kept to show what the heap's shape is worth.
#include <algorithm>
#include <cstring>

#include "network/graph.h"
#include "paths/search.h"
#include "peers.h"

namespace bench {

namespace {

struct Entry {
    std::uint64_t key;
    std::uint32_t node;
};

class LazyHeapSearch final : public OneToAll {
public:
    explicit LazyHeapSearch(const ArcArrays& a)
        : firstOut_(a.firstOut), distance_(a.nodeCount), predecessor_(a.nodeCount), settled_(a.nodeCount) {
        arcs_.reserve(a.arcCount());
        for (std::size_t e = 0; e < a.arcCount(); ++e) arcs_.push_back(viapath::Arc{a.head[e], a.length[e]});
        heap_.reserve(a.arcCount() + 1);
    }
    void run(std::uint32_t source) override {
        std::fill(distance_.begin(), distance_.end(), viapath::kUnreachedDistance);
        std::fill(predecessor_.begin(), predecessor_.end(), viapath::kNoNode);
        std::fill(settled_.begin(), settled_.end(), 0);
        heap_.clear();
        distance_[source] = 0.0f;
        predecessor_[source] = source;
        std::uint32_t arrival = 0;
        std::uint32_t cursor = source;
        for (;;) {
            settled_[cursor] = 1;
            const float base = distance_[cursor];
            for (std::uint32_t e = firstOut_[cursor]; e < firstOut_[cursor + 1]; ++e) {
                const std::uint32_t t = arcs_[e].to;
                if (settled_[t]) continue;
                const float candidate = base + arcs_[e].length;
                if (!(candidate < distance_[t])) continue;
                distance_[t] = candidate;
                predecessor_[t] = cursor;
                std::uint32_t bits;
                std::memcpy(&bits, &candidate, 4);
                push(Entry{(std::uint64_t{bits} << 32) | arrival++, t});
            }
            for (;;) {
                if (heap_.empty()) return;
                cursor = pop();
                if (!settled_[cursor]) break;  // an older entry of a node already settled
            }
        }
    }
    float distance(std::uint32_t v) const override { return distance_[v]; }
    const std::vector<std::uint32_t>& predecessors() const { return predecessor_; }

private:
    void push(Entry e) {
        std::size_t at = heap_.size();
        heap_.push_back(e);
        while (at > 0) {
            const std::size_t parent = (at - 1) / 4;
            if (heap_[parent].key <= e.key) break;
            heap_[at] = heap_[parent];
            at = parent;
        }
        heap_[at] = e;
    }
    std::uint32_t pop() {
        const std::uint32_t top = heap_[0].node;
        const Entry e = heap_.back();
        heap_.pop_back();
        const std::size_t size = heap_.size();
        if (size == 0) return top;
        std::size_t at = 0;
        for (;;) {
            const std::size_t first = at * 4 + 1;
            if (first >= size) break;
            std::size_t best = first;
            const std::size_t last = std::min(first + 4, size);
            for (std::size_t c = first + 1; c < last; ++c)
                if (heap_[c].key < heap_[best].key) best = c;
            if (e.key <= heap_[best].key) break;
            heap_[at] = heap_[best];
            at = best;
        }
        heap_[at] = e;
        return top;
    }

    std::vector<std::uint32_t> firstOut_;
    std::vector<viapath::Arc> arcs_;
    std::vector<float> distance_;
    std::vector<std::uint32_t> predecessor_;
    std::vector<std::uint8_t> settled_;
    std::vector<Entry> heap_;
};

}  // namespace

std::unique_ptr<OneToAll> makeLazyHeapSearch(const ArcArrays& g) { return std::make_unique<LazyHeapSearch>(g); }

const std::vector<std::uint32_t>& lazyHeapPredecessors(const OneToAll& search) {
    return static_cast<const LazyHeapSearch&>(search).predecessors();
}

}  // namespace bench
