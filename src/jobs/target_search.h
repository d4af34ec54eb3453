// A matrix row's search: distances only (no predecessor is kept), ended as
// soon as every target of the matrix is settled. A settled node's distance
// is final, so the targets get the same bits as from a full search; nodes
// that are not targets may be left with a longer distance than their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "network/link_store.h"
#include "paths/arrival_queue.h"

namespace viapath {

// The matrix's targets as one bit per node (33 KB on NY, kept in cache), each
// node counted once however often it is listed.
class TargetSet {
public:
    TargetSet(std::size_t nodeCount, const std::vector<NodeIndex>& targets);
    bool contains(NodeIndex v) const { return (bits_[v >> 6] >> (v & 63)) & 1u; }
    const std::uint64_t* bits() const { return bits_.data(); }
    std::size_t distinct() const { return distinct_; }

private:
    std::vector<std::uint64_t> bits_;
    std::size_t distinct_ = 0;
};

class TargetSearch {
public:
    // Scratch for graphs of at most `nodes` nodes and `arcs` arcs; throws
    // std::bad_alloc.
    void reserve(std::size_t nodes, std::size_t arcs) {
        queue_.reserve(ArrivalQueueMemory::arrivalsFor(nodes, arcs));
    }
    // distance[] (graph.nodeCount long) final at every target: the target's
    // stp distance, or kUnreachedDistance. Needs reserve() first.
    void run(const SearchGraph& graph, NodeIndex source, const TargetSet& targets,
             float* distance) noexcept;

private:
    ArrivalQueueMemory queue_;
};

}  // namespace viapath
