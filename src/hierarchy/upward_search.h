// One climb through a hierarchy: Dijkstra's search from one node over the
// edges towards higher ranks, upwards (`up` edges, from a source) or
// downwards reversed (`down` edges, towards a target). Stall-on-demand: a
// node that a higher node already reaches shorter, through an edge of the
// other kind, cannot be on a shortest climb, and its edges are not relaxed.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "hierarchy/hierarchy.h"

namespace viapath {

class UpwardSearch {
public:
    UpwardSearch(const Hierarchy& h, bool upwards)
        : h_(&h),
          way_(upwards ? HierarchyEdge::kUp : HierarchyEdge::kDown),
          other_(upwards ? HierarchyEdge::kDown : HierarchyEdge::kUp),
          label_(h.nodeCount()) {}

    static constexpr std::uint32_t kNoParent = 0xFFFFFFFFu;

    void start(NodeIndex source) {
        for (NodeIndex v : touched_) label_[v] = Label{};
        touched_.clear();
        heap_.clear();
        settled_ = 0;
        scanned_ = 0;
        label_[source].distance = 0;
        touched_.push_back(source);
        heap_.push_back({0, source});
    }
    bool done() const { return heap_.empty(); }
    // The smallest distance queued (meaningful only when !done()).
    ExactLength nextDistance() const { return heap_.front().first; }

    // Settles the next node: false when it was stalled (its distance is an
    // upper bound then, not its shortest one).
    bool settle(NodeIndex& v) {
        auto later = [](const Entry& a, const Entry& b) { return a.first > b.first; };
        ExactLength d;
        do {
            std::pop_heap(heap_.begin(), heap_.end(), later);
            d = heap_.back().first;
            v = heap_.back().second;
            heap_.pop_back();
        } while (d != label_[v].distance && !heap_.empty());
        if (d != label_[v].distance) return false;  // only stale entries were left
        ++settled_;
        const HierarchyEdge* const begin = h_->edges.data() + h_->firstEdge[v];
        const HierarchyEdge* const end = h_->edges.data() + h_->firstEdge[v + 1];
        scanned_ += static_cast<std::size_t>(end - begin);
        for (const HierarchyEdge* e = begin; e != end; ++e)
            if ((e->bits & other_) && label_[e->head].distance != kNoExactLength &&
                label_[e->head].distance + e->length() < d)
                return false;
        for (const HierarchyEdge* e = begin; e != end; ++e) {
            if (!(e->bits & way_)) continue;
            const ExactLength candidate = d + e->length();
            Label& old = label_[e->head];
            if (candidate >= old.distance) continue;
            if (old.distance == kNoExactLength) touched_.push_back(e->head);
            old.distance = candidate;
            old.parent = static_cast<std::uint32_t>(e - h_->edges.data());
            heap_.push_back({candidate, e->head});
            std::push_heap(heap_.begin(), heap_.end(), later);
        }
        return true;
    }
    // Drops what is still queued (the search stops).
    void stop() { heap_.clear(); }

    ExactLength distance(NodeIndex v) const { return label_[v].distance; }
    // The nodes settled since start(), stalled ones included.
    std::size_t settledCount() const { return settled_; }
    // The edges those nodes keep, which settling them reads.
    std::size_t scannedCount() const { return scanned_; }
    // The edge by which v was last reached (kept at the node before v).
    std::uint32_t parentEdge(NodeIndex v) const { return label_[v].parent; }

private:
    using Entry = std::pair<ExactLength, NodeIndex>;
    const Hierarchy* h_;
    std::uint64_t way_, other_;
    // Side by side: a node reached for the first time costs one cache line.
    struct Label {
        ExactLength distance = kNoExactLength;
        std::uint32_t parent = kNoParent;
    };
    std::vector<Label> label_;
    std::vector<NodeIndex> touched_;
    std::vector<Entry> heap_;
    std::size_t settled_ = 0, scanned_ = 0;
};

}  // namespace viapath
