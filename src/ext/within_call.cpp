/*
 * Runs a bounded search from one source and writes as many of the reached nodes as fit into the
 * host's arrays, each of which may be null. The count is the full number reached, so a host can
 * ask with capacity 0, size its arrays and call again.
 */
#include "ext/within_call.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

#include "engine/network_handle.h"
#include "ext/guarded_call.h"
#include "paths/bounded_search.h"
#include "paths/tree_link.h"

namespace viapath::ext {

int within(viapath_network& net, std::int32_t source, double limit, std::int32_t* nodes,
           float* distances, std::int32_t* predecessors, std::int32_t* links,
           std::int32_t capacity, std::int32_t* count) noexcept {
    return guardedCall([&] {
        if (count == nullptr) return fail(VIAPATH_E_ARGUMENT, "no place for the count");
        if (capacity < 0) return fail(VIAPATH_E_ARGUMENT, "negative capacity %d", capacity);
        // NaN compares false with everything, so the test for a negative limit would let it
        // through.
        if (std::isnan(limit)) return fail(VIAPATH_E_ARGUMENT, "the limit is not a number");
        if (limit < 0) return fail(VIAPATH_E_ARGUMENT, "negative limit %g", limit);
        Network& network = net.engine.network();
        const NodeIndex s = network.nodes().find(source);
        if (s == kNoNode) return fail(VIAPATH_E_NO_NODE, "node %d is not in the network", source);
        LinkStore& forward = network.forward();
        const SearchGraph graph = forward.searchForm();
        // A thread that finds the kept search taken builds its own instead of waiting. The lock is
        // held to the end because the loop still reads distances from the search.
        std::unique_lock<std::mutex> kept(net.withinLock, std::try_to_lock);
        std::unique_ptr<BoundedSearch> own;
        if (!kept.owns_lock()) own = std::make_unique<BoundedSearch>();
        BoundedSearch& search = own ? *own : net.withinScratch;
        search.reserve(graph.nodeCount, graph.arcCount());
        const std::vector<ReachedNode>& reached = search.run(graph, s, limit);
        // Node counts fit in 32 bits: every node has a distinct 32-bit id.
        *count = static_cast<std::int32_t>(reached.size());
        // With 10 nodes reached and a capacity of 4, the count is 10, 4 entries are written and
        // VIAPATH_MORE_ROOM is returned.
        const std::size_t written = std::min(reached.size(), static_cast<std::size_t>(capacity));
        for (std::size_t i = 0; i < written; ++i) {
            const ReachedNode& r = reached[i];
            if (nodes != nullptr) nodes[i] = network.nodes().id(r.node);
            if (distances != nullptr) distances[i] = r.distance;
            if (predecessors != nullptr) predecessors[i] = network.nodes().id(r.predecessor);
            if (links == nullptr) continue;
            std::int32_t link = 0;
            // An entry that is its own predecessor was reached over no link and gets 0.
            if (r.predecessor != r.node)
                relaxedLinkId(forward, r.predecessor, search.distanceOf(r.predecessor), r.node,
                              r.distance, link);
            links[i] = link;
        }
        return written < reached.size() ? VIAPATH_MORE_ROOM : VIAPATH_OK;
    });
}

}  // namespace viapath::ext
