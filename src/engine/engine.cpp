#include "engine/engine.h"

#include <limits>

namespace viapath {

bool Engine::insLink(std::int32_t linkId, std::int32_t nodeA, std::int32_t nodeB, double length,
                     std::int32_t direction) noexcept {
    try {
        return network_.insertLink(linkId, nodeA, nodeB, length, direction);
    } catch (...) {
        return false;
    }
}

SearchGraph Engine::prepare(Graph& g) {
    const SearchGraph form = g.searchForm();
    search_.reserve(form);
    return form;
}

bool Engine::stp(std::int32_t source) noexcept {
    const NodeIndex s = network_.nodes().find(source);
    if (s == kNoNode) return false;
    try {
        Graph& g = network_.forward();
        const SearchGraph form = prepare(g);
        search_.run(form, s, g.distances(), g.predecessors());
        return true;
    } catch (...) {
        return false;
    }
}

bool Engine::stps(std::int32_t nodeA, std::int32_t nodeB) noexcept {
    const NodeIndex a = network_.nodes().find(nodeA);
    if (a == kNoNode) return false;
    try {
        // All memory first, so that nothing fails once the searches begin.
        Graph& fwd = network_.forward();
        Graph& rev = network_.reverse();
        const SearchGraph fwdForm = prepare(fwd);
        // A network of two-way links only is its own reverse: one search form
        // serves both searches, and half the arcs stay in the cache.
        const SearchGraph revForm = network_.everyLinkTwoWay() ? fwdForm : prepare(rev);
        via_.reserve(network_.nodes().size());

        search_.run(fwdForm, a, fwd.distances(), fwd.predecessors());
        const NodeIndex b = network_.nodes().find(nodeB);
        if (b == kNoNode) return false;
        search_.run(revForm, b, rev.distances(), rev.predecessors());
        via_.rebuild(network_, b);
        return true;
    } catch (...) {
        return false;
    }
}

std::int32_t Engine::viaQuery(std::int32_t mode) const noexcept {
    const std::size_t size = via_.size();
    if (mode == 0) {
        return size > std::size_t{std::numeric_limits<std::int32_t>::max()}
                   ? std::numeric_limits<std::int32_t>::max()
                   : static_cast<std::int32_t>(size);
    }
    if (mode < 0) return -2;
    if (static_cast<std::size_t>(mode) > size) return -1;
    return via_.nodeId(static_cast<std::size_t>(mode));
}

std::int32_t Engine::pi(std::int32_t nodeId, std::int32_t mode) const noexcept {
    if (nodeId == 0) return viaQuery(mode);
    if (mode != 1 && mode != -1 && mode != 0) return -2;
    const NodeIds& nodes = network_.nodes();
    const NodeIndex v = nodes.find(nodeId);
    if (v == kNoNode) return -2;
    if (mode == 0) {
        const std::size_t p = via_.positionOf(v);
        return p == 0 ? -1 : static_cast<std::int32_t>(p);
    }
    const Graph& g = mode == 1 ? network_.forward() : network_.reverse();
    const NodeIndex before = g.predecessor(v);
    return before == kNoNode ? -1 : nodes.id(before);
}

double Engine::pv(std::int32_t nodeId, std::int32_t mode) const noexcept {
    if (nodeId == 0) {
        const std::size_t size = via_.size();
        if (mode < 0 || size == 0) return -1.0;
        if (mode == 0) return via_.total(size);
        if (static_cast<std::size_t>(mode) > size) return -1.0;
        return via_.total(static_cast<std::size_t>(mode));
    }
    if (mode != 1 && mode != -1 && mode != 0) return -1.0;
    const NodeIndex v = network_.nodes().find(nodeId);
    if (v == kNoNode) return -1.0;
    if (mode == 1) return network_.forward().distance(v);
    if (mode == -1) return network_.reverse().distance(v);
    return static_cast<double>(network_.forward().distance(v)) +
           static_cast<double>(network_.reverse().distance(v));
}

std::int32_t Engine::linkId(std::int32_t nodeA, std::int32_t nodeB,
                            std::int32_t direction) const noexcept {
    return network_.linkId(nodeA, nodeB, direction);
}

std::int32_t Engine::posToId(double x, double y) noexcept { return positions_.idOf(x, y); }

}  // namespace viapath
