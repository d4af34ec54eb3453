#include "paths/via_list.h"

#include <algorithm>
#include <cstring>

#include "paths/radix_sort.h"

namespace viapath {

namespace {
constexpr std::uint32_t kSignBit = 0x80000000u;

std::uint32_t bitsOf(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}
}  // namespace

void ViaList::reserve(std::size_t nodeCount) {
    if (entries_.capacity() < nodeCount) entries_.reserve(nodeCount);
    if (buffer_.size() < nodeCount) buffer_.resize(nodeCount);
    if (histogram_.empty()) histogram_.resize(kRadixHistogramSize);
    if (indexOf_.capacity() < nodeCount) indexOf_.reserve(nodeCount);
}

void ViaList::rebuild(Network& network, NodeIndex end) noexcept {
    const NodeIds& nodes = network.nodes();
    const Graph& fwd = network.forward();
    const Graph& rev = network.reverse();
    // Sorting by (total, id) equals a stable sort of the id-ordered walk by
    // total, since ids are unique; the walk order itself does not matter.
    entries_.clear();
    const std::size_t n = nodes.size();
    for (NodeIndex v = 0; v < n; ++v) {
        const NodeIndex before = fwd.predecessor(v);
        const NodeIndex after = rev.predecessor(v);
        if (before == kNoNode || after == kNoNode || before == after) continue;
        const float total = fwd.distance(v) + rev.distance(v);
        const auto id = static_cast<std::uint32_t>(nodes.id(v)) ^ kSignBit;
        entries_.push_back((std::uint64_t{bitsOf(total)} << 32) | id);
    }
    radixSort(entries_.data(), buffer_.data(), histogram_.data(), entries_.size());

    indexOf_.assign(n, kNotListed);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const auto id = static_cast<std::int32_t>(static_cast<std::uint32_t>(entries_[i]) ^ kSignBit);
        indexOf_[nodes.find(id)] = static_cast<std::uint32_t>(i);
    }

    std::size_t links = 0;
    for (NodeIndex v = end; fwd.predecessor(v) != kNoNode && fwd.predecessor(v) != v;
         v = fwd.predecessor(v))
        ++links;
    front_ = std::min(links, entries_.size());
}

float ViaList::total(std::size_t k) const {
    const auto bits = static_cast<std::uint32_t>(entries_[front_ + k - 1] >> 32);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

std::int32_t ViaList::nodeId(std::size_t k) const {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(entries_[front_ + k - 1]) ^ kSignBit);
}

std::size_t ViaList::positionOf(NodeIndex v) const {
    if (v >= indexOf_.size() || indexOf_[v] == kNotListed || indexOf_[v] < front_) return 0;
    return indexOf_[v] - front_ + 1;
}

}  // namespace viapath
