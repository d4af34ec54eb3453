// The bounded search that decides whether contracting a node needs a
// shortcut: from an in-neighbour u of v, over the graph without v (and
// without the nodes contracted beside v in the same round), is each
// out-neighbour x reached no longer than through v? A search that gives up
// early only costs a shortcut that was not needed, never a wrong distance.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "hierarchy/contraction_graph.h"

namespace viapath {

class WitnessSearch {
public:
    explicit WitnessSearch(std::size_t nodes) : distance_(nodes, kNoExactLength) {}

    // Distances from `source` up to `limit`, settling at most `maxSettled`
    // nodes, avoiding every node for which skip(node) holds. Afterwards
    // distance(x) is an upper bound of the shortest such distance (kNoExactLength
    // when none was found).
    template <class Skip>
    void run(const ContractionGraph& graph, NodeIndex source, ExactLength limit,
             unsigned maxSettled, Skip skip);
    ExactLength distance(NodeIndex v) const { return distance_[v]; }

private:
    void reset() {
        for (NodeIndex v : touched_) distance_[v] = kNoExactLength;
        touched_.clear();
        heap_.clear();
    }
    std::vector<ExactLength> distance_;
    std::vector<NodeIndex> touched_;
    std::vector<std::pair<ExactLength, NodeIndex>> heap_;  // min-heap, stale entries skipped
};

template <class Skip>
void WitnessSearch::run(const ContractionGraph& graph, NodeIndex source, ExactLength limit,
                        unsigned maxSettled, Skip skip) {
    reset();
    auto later = [](const std::pair<ExactLength, NodeIndex>& a,
                    const std::pair<ExactLength, NodeIndex>& b) { return a.first > b.first; };
    distance_[source] = 0;
    touched_.push_back(source);
    heap_.push_back({0, source});
    unsigned settled = 0;
    while (!heap_.empty()) {
        std::pop_heap(heap_.begin(), heap_.end(), later);
        const auto [d, v] = heap_.back();
        heap_.pop_back();
        if (d != distance_[v]) continue;
        if (d > limit || ++settled > maxSettled) return;
        for (const ContractionEdge& e : graph.out(v)) {
            if (skip(e.other)) continue;
            const ExactLength candidate = d + e.length;
            if (candidate >= distance_[e.other] || candidate > limit) continue;
            if (distance_[e.other] == kNoExactLength) touched_.push_back(e.other);
            distance_[e.other] = candidate;
            heap_.push_back({candidate, e.other});
            std::push_heap(heap_.begin(), heap_.end(), later);
        }
    }
}

}  // namespace viapath
