// The link network: one set of node ids shared by the forward graph (links in
// their travel direction) and the reverse graph (every link reversed), so that
// both always hold the same nodes under the same dense indices.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/rules.h"
#include "network/link_store.h"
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
    Network() = default;
    Network(const Network&) = delete;
    Network& operator=(const Network&) = delete;
    Network(Network&&) = default;
    Network& operator=(Network&&) = default;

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
    // The entries insertReservedLinks() would add to each graph for `links`
    // now: two for a two-way link, one for a one-way link.
    std::size_t entriesPerGraphOf(const LinkInput* links, std::size_t count) const;

    // Id of the newest link from nodeA to nodeB in the forward (1) or reverse
    // (-1) graph; -1 when there is none or for another direction.
    std::int32_t linkId(std::int32_t nodeA, std::int32_t nodeB, std::int32_t direction) const;

    // Node v's entries in the reverse graph, newest first, with their link
    // ids, which that graph's own store does not keep: the k-th entry of v to
    // w is the reversal of the k-th entry of w to v in the forward graph (both
    // lists are in the order of insertion). For inspection: a list walk per
    // entry.
    template <class Visit>
    void forEachReverseLink(NodeIndex v, Visit visit) const;

    // The two-way mirror, decided here alone: while every link was stored
    // both ways, the reverse graph holds exactly the forward graph's entries
    // in the same order, so reverse() is the forward store itself (no copy,
    // and one search form serves both directions). Before the first one-way
    // link the reverse graph gets a store of its own, a copy of the forward one.
    bool everyLinkTwoWay() const { return !ownReverse_; }
    LinkStore& forward() { return forward_; }
    const LinkStore& forward() const { return forward_; }
    LinkStore& reverse() { return ownReverse_ ? reverse_ : forward_; }
    const LinkStore& reverse() const { return ownReverse_ ? reverse_ : forward_; }

    NodeIds& nodes() { return nodes_; }
    const NodeIds& nodes() const { return nodes_; }

private:
    NodeIndex nodeFor(std::int32_t id) noexcept;
    // Whether a link of `direction` can be stored in the room reserved: a
    // one-way link needs the reverse graph's own store.
    bool roomReservedFor(std::int32_t direction) const {
        return direction == 0 || ((direction == 1 || direction == -1) && ownReverse_);
    }

    NodeIds nodes_;
    LinkStore forward_;
    LinkStore reverse_;  // empty while the reverse graph is the forward one
    bool ownReverse_ = false;
};

template <class Visit>
void Network::forEachReverseLink(NodeIndex v, Visit visit) const {
    if (!ownReverse_) {
        forward_.forEachLink(v, visit);
        return;
    }
    // Each entry's rank among the earlier entries to the same node, counted
    // over the list again: no allocation, and the same cost as a list of them.
    std::size_t position = 0;
    reverse_.forEachLink(v, [&](const ListEntry& e) {
        std::size_t rank = 0;
        std::size_t before = 0;
        reverse_.forEachLink(v, [&](const ListEntry& r) {
            if (before++ == position) return false;
            rank += r.to == e.to;
            return true;
        });
        ++position;
        std::size_t k = 0;
        std::int32_t id = kNoLinkId;
        forward_.forEachLink(e.to, [&](const ListEntry& f) {
            if (f.to != v || k++ != rank) return true;
            id = f.linkId;
            return false;
        });
        return visit(ListEntry{id, e.to, e.length});
    });
}

}  // namespace viapath
