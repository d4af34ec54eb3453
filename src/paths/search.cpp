#include "paths/search.h"

#include <algorithm>
#include <cstring>

namespace viapath {

namespace {
constexpr std::uint32_t kNotQueued = 0xFFFFFFFFu;
constexpr std::uint32_t kSettled = 0xFFFFFFFEu;
constexpr std::size_t kArity = 4;

std::uint32_t bitsOf(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}
}  // namespace

void ShortestPathSearch::reserve(std::size_t nodeCount) {
    if (heap_.capacity() < nodeCount) heap_.reserve(nodeCount);
    if (place_.size() < nodeCount) place_.resize(nodeCount);
}

void ShortestPathSearch::siftUp(std::size_t at, Entry e) noexcept {
    while (at > 0) {
        const std::size_t parent = (at - 1) / kArity;
        if (heap_[parent].key <= e.key) break;
        heap_[at] = heap_[parent];
        place_[heap_[at].node] = static_cast<std::uint32_t>(at);
        at = parent;
    }
    heap_[at] = e;
    place_[e.node] = static_cast<std::uint32_t>(at);
}

void ShortestPathSearch::siftDown(std::size_t at, Entry e) noexcept {
    const std::size_t size = heap_.size();
    for (;;) {
        const std::size_t first = at * kArity + 1;
        if (first >= size) break;
        const std::size_t last = std::min(first + kArity, size);
        std::size_t best = first;
        for (std::size_t c = first + 1; c < last; ++c)
            if (heap_[c].key < heap_[best].key) best = c;
        if (e.key <= heap_[best].key) break;
        heap_[at] = heap_[best];
        place_[heap_[at].node] = static_cast<std::uint32_t>(at);
        at = best;
    }
    heap_[at] = e;
    place_[e.node] = static_cast<std::uint32_t>(at);
}

void ShortestPathSearch::run(const SearchGraph& graph, NodeIndex source, float* distance,
                             NodeIndex* predecessor) noexcept {
    const std::size_t n = graph.nodeCount;
    std::fill(distance, distance + n, kUnreachedDistance);
    std::fill(predecessor, predecessor + n, kNoNode);
    std::fill(place_.begin(), place_.begin() + static_cast<std::ptrdiff_t>(n), kNotQueued);
    heap_.clear();

    distance[source] = 0.0f;
    predecessor[source] = source;
    place_[source] = kSettled;
    std::uint32_t arrival = 0;  // fewer arrivals than arcs, so it never wraps

    NodeIndex cursor = source;
    for (;;) {
        const float base = distance[cursor];
        const Arc* arc = graph.arcs + graph.firstOut[cursor];
        const Arc* end = graph.arcs + graph.firstOut[cursor + 1];
        for (; arc != end; ++arc) {
            const NodeIndex target = arc->to;
            const std::uint32_t place = place_[target];
            if (place == kSettled) continue;
            const float candidate = base + arc->length;
            if (!(candidate < distance[target])) continue;
            distance[target] = candidate;
            predecessor[target] = cursor;
            const Entry e{(std::uint64_t{bitsOf(candidate)} << 32) | arrival++, target};
            if (place == kNotQueued) {
                heap_.push_back(e);  // capacity reserved: no allocation
                siftUp(heap_.size() - 1, e);
            } else {
                siftUp(place, e);
            }
        }
        if (heap_.empty()) break;
        cursor = heap_.front().node;
        place_[cursor] = kSettled;
        const Entry last = heap_.back();
        heap_.pop_back();
        if (!heap_.empty()) siftDown(0, last);
    }
}

}  // namespace viapath
