/*
 * Translates links between node ids into entries of the forward and reverse stores, keeping both
 * on the same dense node indices. Each insertion first reserves or allocates whatever it needs,
 * then creates the nodes, then adds the entries, so running out of memory cannot leave one graph
 * ahead of the other. The reverse store comes into being when room is first reserved for a one-way
 * link; until then the forward store answers for both directions.
 */
#include "network/network.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace viapath {

NodeIndex Network::nodeFor(std::int32_t id) noexcept {
    bool created = false;
    const NodeIndex v = nodes_.findOrAdd(id, created);
    // A new id must add a node to each store in use, or their node counts would drift from the
    // shared indices.
    if (created) {
        forward_.addNode();
        if (ownReverse_) reverse_.addNode();
    }
    return v;
}

void Network::reserveRoom(std::size_t nodes, std::size_t entriesPerGraph,
                          std::int32_t smallestId, std::int32_t largestId, bool oneWay) {
    nodes_.reserveRoom(nodes, smallestId, largestId);
    forward_.reserveRoom(nodes, entriesPerGraph);
    if (oneWay && !ownReverse_) {
        // Has to happen before any one-way link is stored, while the forward lists still equal the
        // reverse ones. The flag is set only after the copy succeeded, so a throw leaves the
        // network in its mirrored state.
        reverse_ = LinkStore::copyWithoutLinkIds(forward_, nodes, entriesPerGraph);
        ownReverse_ = true;
    }
    if (ownReverse_) reverse_.reserveRoom(nodes, entriesPerGraph);
}

bool Network::insertLink(std::int32_t linkId, std::int32_t nodeA, std::int32_t nodeB,
                         double length, std::int32_t direction) {
    // Checked before reserving, so that a bad direction does not give the reverse graph its own
    // store.
    if (!validDirection(direction)) return false;
    // Everything that can allocate happens here, before anything is stored.
    reserveRoom(2, direction == 0 ? 2 : 1, std::min(nodeA, nodeB), std::max(nodeA, nodeB),
                direction != 0);
    return insertReservedLink(linkId, nodeA, nodeB, length, direction);
}

bool Network::insertReservedLink(std::int32_t linkId, std::int32_t nodeA, std::int32_t nodeB,
                                 double length, std::int32_t direction) noexcept {
    if (!roomReservedFor(direction)) return false;
    const float stored = storedLength(length);
    // Both nodes must exist before addLink, which reads the head of the node an entry starts from.
    // Equal ids yield the same index twice.
    const NodeIndex a = nodeFor(nodeA);
    const NodeIndex b = nodeFor(nodeB);
    if (direction == 1) {
        forward_.addLink(linkId, a, b, stored);
        reverse_.addLink(linkId, b, a, stored);
    } else if (direction == -1) {
        forward_.addLink(linkId, b, a, stored);
        reverse_.addLink(linkId, a, b, stored);
    } else {
        forward_.addLink(linkId, a, b, stored);
        forward_.addLink(linkId, b, a, stored);
        if (ownReverse_) {
            reverse_.addLink(linkId, a, b, stored);
            reverse_.addLink(linkId, b, a, stored);
        }
    }
    return true;
}

std::size_t Network::entriesPerGraphOf(const LinkInput* links, std::size_t count) const {
    std::size_t entries = 0;
    // With a reverse store, directions 0, 1 and -1 give 2 + 1 + 1 = 4 entries for each graph;
    // without one, only the two-way link counts and the result is 2.
    for (std::size_t k = 0; k < count; ++k)
        if (roomReservedFor(links[k].direction)) entries += links[k].direction == 0 ? 2 : 1;
    return entries;
}

void Network::insertReservedLinks(LinkInput* links, std::size_t count) {
    const std::size_t entriesPerGraph = entriesPerGraphOf(links, count);
    // Everything that can allocate, before anything is stored; the node
    // count to come is bounded by the ids' reserved room.
    const std::size_t nodesAfter = std::min(nodes_.capacity(), nodes_.size() + 2 * count);
    LinkStore::NewBase forwardBase = forward_.allocateNewBase(nodesAfter, entriesPerGraph);
    LinkStore::NewBase reverseBase;
    if (ownReverse_) reverseBase = reverse_.allocateNewBase(nodesAfter, entriesPerGraph);

    // The nodes first, all at once in each graph; the links keep their
    // nodes' indices in place of the ids.
    const std::size_t before = nodes_.size();
    for (std::size_t k = 0; k < count; ++k) {
        LinkInput& l = links[k];
        // Skipped links keep their ids, so every later pass must skip them by this same test and
        // not read those ids as indices.
        if (!roomReservedFor(l.direction)) continue;
        bool created = false;
        l.nodeA = static_cast<std::int32_t>(nodes_.findOrAdd(l.nodeA, created));
        l.nodeB = static_cast<std::int32_t>(nodes_.findOrAdd(l.nodeB, created));
    }
    // Must precede addBulk, which sizes its counts by the store's node count.
    forward_.addNodes(nodes_.size() - before);
    if (ownReverse_) reverse_.addNodes(nodes_.size() - before);
    // The entries of each graph in the order insertReservedLink adds them.
    const auto entries = [links, count, this](bool reversed) {
        // addBulk runs this twice, to count and then to place, so both runs must emit the same
        // sequence.
        return [links, count, reversed, this](auto emit) {
            for (std::size_t k = 0; k < count; ++k) {
                const LinkInput& l = links[k];
                if (!roomReservedFor(l.direction)) continue;
                const auto a = static_cast<NodeIndex>(l.nodeA), b = static_cast<NodeIndex>(l.nodeB);
                // Negating swaps the ends of one-way links only: direction 1 becomes -1 and emits
                // b to a, while 0 stays 0 and emits both ways.
                const std::int32_t d = reversed ? -l.direction : l.direction;
                if (d >= 0) emit(l.linkId, a, b, l.length);
                if (d <= 0) emit(l.linkId, b, a, l.length);
            }
        };
    };
    forward_.addBulk(forwardBase, entries(false));
    if (ownReverse_) reverse_.addBulk(reverseBase, entries(true));
}

std::int32_t Network::linkId(std::int32_t nodeA, std::int32_t nodeB,
                             std::int32_t direction) const {
    if (direction != 1 && direction != -1) return -1;
    // The reverse graph's entry from a to b is the forward one from b to a.
    const std::int32_t from = direction == 1 ? nodeA : nodeB;
    const std::int32_t to = direction == 1 ? nodeB : nodeA;
    const NodeIndex v = nodes_.find(from);
    if (v == kNoNode) return -1;
    std::int32_t found = -1;
    // Lists run newest first, so stopping at the first match picks the newest of parallel links.
    forward_.forEachLink(v, [&](const ListEntry& e) {
        if (nodes_.id(e.to) != to) return true;
        found = e.linkId;
        return false;
    });
    return found;
}

}  // namespace viapath
