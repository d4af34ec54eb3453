#include "paths/via_list.h"

#include <algorithm>

#include "paths/float_bits.h"
#include "paths/radix_sort.h"

namespace viapath {

namespace {
constexpr std::uint32_t kSignBit = 0x80000000u;
}  // namespace

void ViaList::reserve(std::size_t nodeCount) {
    if (entries_.capacity() < nodeCount) entries_.reserve(nodeCount);
    if (buffer_.size() < nodeCount) buffer_.resize(nodeCount);
    if (histogram_.empty()) histogram_.resize(kRadixHistogramSize);
    if (keyOf_.capacity() < nodeCount) keyOf_.reserve(nodeCount);
}

void ViaList::rebuild(const NodeIds& nodes, const SearchResults& fwd, const SearchResults& rev,
                      NodeIndex end) noexcept {
    // Sorting by (total, id) equals a stable sort of the id-ordered walk by
    // total, since ids are unique; the walk order itself does not matter.
    entries_.clear();
    const std::size_t n = nodes.size();
    keyOf_.resize(n);
    for (NodeIndex v = 0; v < n; ++v) {
        const NodeIndex before = fwd.predecessorOf(v);
        const NodeIndex after = rev.predecessorOf(v);
        if (before == kNoNode || after == kNoNode || before == after) {
            keyOf_[v] = kNotListed;
            continue;
        }
        const float total = fwd.distanceOf(v) + rev.distanceOf(v);
        const auto id = static_cast<std::uint32_t>(nodes.id(v)) ^ kSignBit;
        keyOf_[v] = (std::uint64_t{bitsOf(total)} << 32) | id;
        entries_.push_back(keyOf_[v]);
    }
    radixSort(entries_.data(), buffer_.data(), histogram_.data(), entries_.size());

    std::size_t links = 0;
    for (NodeIndex v = end; fwd.predecessorOf(v) != kNoNode && fwd.predecessorOf(v) != v;
         v = fwd.predecessorOf(v))
        ++links;
    front_ = std::min(links, entries_.size());
}

float ViaList::total(std::size_t k) const {
    return floatOf(static_cast<std::uint32_t>(entries_[front_ + k - 1] >> 32));
}

std::int32_t ViaList::nodeId(std::size_t k) const {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(entries_[front_ + k - 1]) ^ kSignBit);
}

std::size_t ViaList::positionOf(NodeIndex v) const {
    if (v >= keyOf_.size() || keyOf_[v] == kNotListed) return 0;
    const auto first = entries_.begin() + static_cast<std::ptrdiff_t>(front_);
    const auto at = std::lower_bound(first, entries_.end(), keyOf_[v]);
    if (at == entries_.end() || *at != keyOf_[v]) return 0;  // trimmed off the front
    return static_cast<std::size_t>(at - first) + 1;
}

}  // namespace viapath
