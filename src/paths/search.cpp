#include "paths/search.h"

#include <algorithm>

#include "paths/float_bits.h"

namespace viapath {

namespace {
constexpr std::uint32_t kNotQueued = 0xFFFFFFFFu;
}  // namespace

void ShortestPathSearch::reserve(const SearchGraph& graph) {
    const std::size_t n = graph.nodeCount;
    if (nodes_.size() < n) {
        std::vector<std::uint64_t> keys(n + 8);
        std::vector<NodeIndex> nodes(n);
        keyStore_.swap(keys);
        nodes_.swap(nodes);
        // Children 8i+1 .. 8i+8 on one cache line: element 1 at a 64-byte boundary.
        auto addr = reinterpret_cast<std::uintptr_t>(keyStore_.data() + 1);
        keyOffset_ = ((64 - addr % 64) % 64) / sizeof(std::uint64_t);
    }
    if (place_.size() < n) place_.resize(n);
}

void ShortestPathSearch::siftUp(std::size_t at, std::uint64_t key, NodeIndex node) noexcept {
    std::uint64_t* const keys = this->keys();
    const NodeIndex* const nodes = nodes_.data();
    while (at > 0) {
        const std::size_t parent = (at - 1) / 8;
        if (keys[parent] <= key) break;
        put(at, keys[parent], nodes[parent]);
        at = parent;
    }
    put(at, key, node);
}

void ShortestPathSearch::siftDown(std::size_t at, std::uint64_t key, NodeIndex node) noexcept {
    std::uint64_t* const keys = this->keys();
    const NodeIndex* const nodes = nodes_.data();
    const std::size_t size = size_;
    for (;;) {
        const std::size_t first = at * 8 + 1;
        std::size_t best;
        if (first + 8 <= size) {
            // All eight children: a tournament without data-dependent loops.
            const std::uint64_t* k = keys + first;
            const std::size_t a = k[1] < k[0] ? 1 : 0;
            const std::size_t b = k[3] < k[2] ? 3 : 2;
            const std::size_t c = k[5] < k[4] ? 5 : 4;
            const std::size_t d = k[7] < k[6] ? 7 : 6;
            const std::size_t ab = k[b] < k[a] ? b : a;
            const std::size_t cd = k[d] < k[c] ? d : c;
            best = first + (k[cd] < k[ab] ? cd : ab);
        } else {
            if (first >= size) break;
            best = first;
            for (std::size_t c = first + 1; c < size; ++c)
                if (keys[c] < keys[best]) best = c;
        }
        if (key <= keys[best]) break;
        put(at, keys[best], nodes[best]);
        at = best;
    }
    put(at, key, node);
}

void ShortestPathSearch::run(const SearchGraph& graph, NodeIndex source, float* distance,
                             NodeIndex* predecessor) noexcept {
    const std::size_t n = graph.nodeCount;
    std::fill(distance, distance + n, kUnreachedDistance);
    std::fill(predecessor, predecessor + n, kNoNode);
    std::fill(place_.begin(), place_.begin() + static_cast<std::ptrdiff_t>(n), kNotQueued);
    size_ = 0;

    distance[source] = 0.0f;
    predecessor[source] = source;
    std::uint32_t arrival = 0;  // at most one arrival per arc, so it never wraps
    const Arc* const arcs = graph.arcs;

    NodeIndex cursor = source;
    for (;;) {
        const float base = distance[cursor];
        const Arc* arc = arcs + graph.firstOut[cursor];
        const Arc* const end = arcs + graph.firstOut[cursor + 1];
        for (; arc != end; ++arc) {
            // A settled target never passes this test: its distance is at most
            // the cursor's, and a candidate is at least the cursor's.
            const NodeIndex target = arc->to;
            const float candidate = base + arc->length;
            if (!(candidate < distance[target])) continue;
            distance[target] = candidate;
            predecessor[target] = cursor;
            const std::uint64_t key = (std::uint64_t{bitsOf(candidate)} << 32) | arrival++;
            const std::uint32_t place = place_[target];
            siftUp(place == kNotQueued ? size_++ : place, key, target);
        }
        if (size_ == 0) return;
        cursor = nodes_[0];
        --size_;
        if (size_ > 0) siftDown(0, keys()[size_], nodes_[size_]);
    }
}

}  // namespace viapath
