#include "network/network.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace viapath {

float storedLength(double length) {
    if (std::isnan(length)) return static_cast<float>(length);
    // Half an ulp above the largest float rounds to infinity; converting such
    // a double directly would be undefined behaviour.
    constexpr double kOverflow = 0x1.ffffffp127;
    if (length >= kOverflow) return INFINITY;
    if (length <= -kOverflow) return -INFINITY;
    return static_cast<float>(length);
}

Network::Network(Network&& other) noexcept
    : nodes_(std::move(other.nodes_)),
      forward_(std::move(other.forward_)),
      reverse_(std::move(other.reverse_)),
      oneWayLinks_(other.oneWayLinks_) {
    if (reverse_.isMirror()) reverse_.mirror(forward_);
}

Network& Network::operator=(Network&& other) noexcept {
    nodes_ = std::move(other.nodes_);
    forward_ = std::move(other.forward_);
    reverse_ = std::move(other.reverse_);
    oneWayLinks_ = other.oneWayLinks_;
    if (reverse_.isMirror()) reverse_.mirror(forward_);
    return *this;
}

NodeIndex Network::nodeFor(std::int32_t id) noexcept {
    bool created = false;
    const NodeIndex v = nodes_.findOrAdd(id, created);
    if (created) {
        forward_.addNode();
        reverse_.addNode();
    }
    return v;
}

void Network::reserveRoom(std::size_t nodes, std::size_t entriesPerGraph,
                          std::int32_t smallestId, std::int32_t largestId, bool oneWay) {
    nodes_.reserveRoom(nodes, smallestId, largestId);
    forward_.reserveRoom(nodes, entriesPerGraph);
    if (oneWay) reverse_.detach(nodes, entriesPerGraph);
    reverse_.reserveRoom(nodes, entriesPerGraph);
}

bool Network::insertLink(std::int32_t linkId, std::int32_t nodeA, std::int32_t nodeB,
                         double length, std::int32_t direction) {
    if (direction != 1 && direction != -1 && direction != 0) return false;
    // Everything that can allocate happens here, before anything is stored.
    reserveRoom(2, direction == 0 ? 2 : 1, std::min(nodeA, nodeB), std::max(nodeA, nodeB),
                direction != 0);
    return insertReservedLink(linkId, nodeA, nodeB, length, direction);
}

bool Network::insertReservedLink(std::int32_t linkId, std::int32_t nodeA, std::int32_t nodeB,
                                 double length, std::int32_t direction) noexcept {
    if (direction != 1 && direction != -1 && direction != 0) return false;
    if (direction != 0 && reverse_.isMirror()) return false;  // room was reserved without it
    const float stored = storedLength(length);
    const NodeIndex a = nodeFor(nodeA);
    const NodeIndex b = nodeFor(nodeB);
    if (direction == 1) {
        forward_.addLink(linkId, a, b, stored);
        reverse_.addLink(linkId, b, a, stored);
        ++oneWayLinks_;
    } else if (direction == -1) {
        forward_.addLink(linkId, b, a, stored);
        reverse_.addLink(linkId, a, b, stored);
        ++oneWayLinks_;
    } else {
        forward_.addLink(linkId, a, b, stored);
        forward_.addLink(linkId, b, a, stored);
        reverse_.addLink(linkId, a, b, stored);
        reverse_.addLink(linkId, b, a, stored);
    }
    return true;
}

std::int32_t Network::linkId(std::int32_t nodeA, std::int32_t nodeB,
                             std::int32_t direction) const {
    const Graph* g = direction == 1 ? &forward_ : direction == -1 ? &reverse_ : nullptr;
    if (g == nullptr) return -1;
    const NodeIndex a = nodes_.find(nodeA);
    if (a == kNoNode) return -1;
    for (LinkIndex l = g->firstLink(a); l != kNoLink; l = g->link(l).next) {
        const LinkRecord& r = g->link(l);
        if (nodes_.id(r.to) == nodeB) return r.linkId;
    }
    return -1;
}

}  // namespace viapath
