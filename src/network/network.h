// The link network: one set of node ids shared by the forward graph (links in
// their travel direction) and the reverse graph (every link reversed), so that
// both always hold the same nodes under the same dense indices.
#pragma once

#include <cstdint>

#include "base/rules.h"
#include "network/graph.h"
#include "network/node_index.h"

namespace viapath {

// One link of a bulk load, its length as stored (see storedLength).
struct LinkInput {
    std::int32_t linkId;
    std::int32_t nodeA;
    std::int32_t nodeB;
    float length;
    std::int32_t direction;
};

class Network {
public:
    // The reverse graph starts as a mirror of the forward one (see
    // everyLinkTwoWay); moves keep it pointing at its own network's.
    Network() { reverse_.mirror(forward_); }
    Network(const Network&) = delete;
    Network& operator=(const Network&) = delete;
    Network(Network&& other) noexcept;
    Network& operator=(Network&& other) noexcept;

    // Stores one link. false for a direction other than 1, -1, 0 (nothing is
    // created). Throws std::bad_alloc with both graphs exactly as before.
    bool insertLink(std::int32_t linkId, std::int32_t nodeA, std::int32_t nodeB, double length,
                    std::int32_t direction);

    // For bulk loads: room for `nodes` new nodes (ids from `smallestId` to
    // `largestId`) and `entriesPerGraph` list entries in each graph, `oneWay`
    // when any of the links to come is one-way; then links stored without
    // further checks. Throws std::bad_alloc with nothing changed.
    void reserveRoom(std::size_t nodes, std::size_t entriesPerGraph, std::int32_t smallestId,
                     std::int32_t largestId, bool oneWay);
    // Like insertLink, within room reserved before: never allocates.
    bool insertReservedLink(std::int32_t linkId, std::int32_t nodeA, std::int32_t nodeB,
                            double length, std::int32_t direction) noexcept;
    // The same as insertReservedLink for each of `links` in turn (those it
    // would refuse are left out), after reserveRoom() for their nodes (no
    // entries needed): the entries go straight into the graphs' array form.
    // `links` serves as scratch: their nodes are left as dense indices.
    // Allocates first: throws std::bad_alloc with nothing changed.
    void insertReservedLinks(LinkInput* links, std::size_t count);

    // Id of the newest link from nodeA to nodeB in the forward (1) or reverse
    // (-1) graph; -1 when there is none or for another direction.
    std::int32_t linkId(std::int32_t nodeA, std::int32_t nodeB, std::int32_t direction) const;

    // True while every link was stored both ways: the reverse graph then holds
    // exactly the forward graph's entries, in the same order, so it reads
    // them from the forward graph instead of storing a copy. The first one-way
    // link gives it its own.
    bool everyLinkTwoWay() const { return oneWayLinks_ == 0; }

    NodeIds& nodes() { return nodes_; }
    const NodeIds& nodes() const { return nodes_; }
    Graph& forward() { return forward_; }
    Graph& reverse() { return reverse_; }
    const Graph& forward() const { return forward_; }
    const Graph& reverse() const { return reverse_; }

private:
    NodeIndex nodeFor(std::int32_t id) noexcept;
    bool storable(std::int32_t direction) const {
        return direction == 0 || ((direction == 1 || direction == -1) && !reverse_.isMirror());
    }

    NodeIds nodes_;
    Graph forward_;
    Graph reverse_;
    std::size_t oneWayLinks_ = 0;
};

}  // namespace viapath
