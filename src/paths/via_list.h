// The via-node ranking of the last successful via search: entries of
// (total, node id) in ascending total, equal totals in ascending id, with a
// front part dropped by the trim.
#pragma once

#include <cstdint>
#include <vector>

#include "network/node_index.h"
#include "paths/search_results.h"

namespace viapath {

class ViaList {
public:
    // Room for a list over `nodeCount` nodes. Throws std::bad_alloc with the
    // current list intact.
    void reserve(std::size_t nodeCount);

    // Lists every node with a forward and a reverse predecessor that differ,
    // keyed by the float sum of its two distances, then drops one front entry
    // per link of the forward route to `end`. Needs reserve() and results
    // over all of `nodes`; allocates nothing. The nodes are walked in
    // creation order: the sort by (total, id) gives the same list for any
    // walk order.
    void rebuild(const NodeIds& nodes, const SearchResults& fwd, const SearchResults& rev,
                 NodeIndex end) noexcept;

    std::size_t size() const { return entries_.size() - front_; }
    // Entry k, counted from 1; k must be in 1..size().
    float total(std::size_t k) const;
    std::int32_t nodeId(std::size_t k) const;
    // 1-based position of node v (whose id is `id`), or 0 when it has no
    // entry (a binary search: entries are unique and sorted).
    std::size_t positionOf(NodeIndex v, std::int32_t id) const;

private:
    // No total has these bits: a NaN's that no sum of distances gives.
    static constexpr std::uint32_t kNotListed = ~std::uint32_t{0};
    static std::uint64_t entryOf(std::uint32_t totalBits, std::int32_t id);
    std::vector<std::uint64_t> entries_;  // (float bits << 32) | (id ^ sign bit)
    std::vector<std::uint64_t> buffer_;
    std::vector<std::uint32_t> histogram_;
    // Per node: its total's bits, or kNotListed; the node's id completes its entry.
    std::vector<std::uint32_t> totalOf_;
    std::size_t front_ = 0;
};

}  // namespace viapath
