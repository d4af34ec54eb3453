// Single-source shortest paths (paths/dijkstra.h) over a SearchGraph, or over
// a graph's lists when its search form cannot be had, with the library's
// queue (paths/arrival_queue.h).
#pragma once

#include <cstddef>

#include "base/rules.h"
#include "network/link_store.h"
#include "paths/arrival_queue.h"
#include "paths/dijkstra.h"
#include "paths/search_results.h"

namespace viapath {

class ShortestPathSearch {
public:
    // Sizes the scratch for searches over graphs of at most `nodes` nodes and
    // `arcs` arcs (list entries), with an eighth to spare. Throws
    // std::bad_alloc with the scratch still valid for its old size.
    void reserve(std::size_t nodes, std::size_t arcs) {
        queue_.reserve(ArrivalQueueMemory::arrivalsFor(nodes, arcs));
    }

    // Fill distance[] and predecessor[] (both nodeCount long) with the
    // shortest-path tree from `source`. Need reserve() for the arcs first;
    // then they allocate nothing. Both give the same results for the same
    // links: the lists hold each node's entries in the search form's order.
    void run(const SearchGraph& graph, NodeIndex source, float* distance,
             NodeIndex* predecessor) noexcept;
    void run(const LinkStore& lists, NodeIndex source, float* distance,
             NodeIndex* predecessor) noexcept;
    // The same into `results`, sized for the graph's nodes (which needs
    // results.reserve() for them to allocate nothing).
    void run(const SearchGraph& graph, NodeIndex source, SearchResults& results) noexcept {
        results.resize(graph.nodeCount);
        run(graph, source, results.distance.data(), results.predecessor.data());
    }
    void run(const LinkStore& lists, NodeIndex source, SearchResults& results) noexcept {
        results.resize(lists.nodeCount());
        run(lists, source, results.distance.data(), results.predecessor.data());
    }

private:
    ArrivalQueueMemory queue_;
};

}  // namespace viapath
