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
    // The radix histograms (48 KB) serve only lists long enough to be sorted
    // by radix: a small network's engine never clears them.
    if (histogram_.empty() && nodeCount >= kRadixSortFrom) histogram_.resize(kRadixHistogramSize);
    if (totalOf_.capacity() < nodeCount) totalOf_.reserve(nodeCount);
}

std::uint64_t ViaList::entryOf(std::uint32_t totalBits, std::int32_t id) {
    return (std::uint64_t{totalBits} << 32) | (static_cast<std::uint32_t>(id) ^ kSignBit);
}

void ViaList::rebuild(const NodeIds& nodes, const SearchResults& fwd, const SearchResults& rev,
                      NodeIndex end) noexcept {
    // Sorting by (total, id) equals a stable sort of the id-ordered walk by
    // total, since ids are unique; the walk order itself does not matter.
    const std::size_t n = nodes.size();
    totalOf_.resize(n);
    // Branch-free over the nodes both searches have results for: whether a
    // node is listed follows no pattern, and a mispredicted branch per node
    // cost more than the key computed for every node (measured). Nodes
    // created since a search have no predecessor there, so no entry.
    const std::size_t searched = std::min({n, fwd.predecessor.size(), rev.predecessor.size(),
                                           fwd.distance.size(), rev.distance.size()});
    const NodeIndex* before = fwd.predecessor.data();
    const NodeIndex* after = rev.predecessor.data();
    const float* there = fwd.distance.data();
    const float* back = rev.distance.data();
    std::uint32_t* totalOf = totalOf_.data();
    std::uint64_t* listed = buffer_.data();  // n long: collected there, sorted here
    std::size_t count = 0;
    for (NodeIndex v = 0; v < searched; ++v) {
        const bool entry = before[v] != kNoNode && after[v] != kNoNode && before[v] != after[v];
        const std::uint32_t total = bitsOf(there[v] + back[v]);
        totalOf[v] = entry ? total : kNotListed;
        listed[count] = entryOf(total, nodes.id(v));
        count += entry;
    }
    std::fill(totalOf + searched, totalOf + n, kNotListed);
    entries_.assign(listed, listed + count);  // within the reserved room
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

std::size_t ViaList::positionOf(NodeIndex v, std::int32_t id) const {
    if (v >= totalOf_.size() || totalOf_[v] == kNotListed) return 0;
    const std::uint64_t entry = entryOf(totalOf_[v], id);
    const auto first = entries_.begin() + static_cast<std::ptrdiff_t>(front_);
    const auto at = std::lower_bound(first, entries_.end(), entry);
    if (at == entries_.end() || *at != entry) return 0;  // trimmed off the front
    return static_cast<std::size_t>(at - first) + 1;
}

}  // namespace viapath
