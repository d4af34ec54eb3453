/*
 * Changes one network, searches it and answers queries about the last searches. Insertions and
 * loads move the generation on once they have succeeded, so that derived data can be seen to be
 * stale. The searches write the forward and reverse trees, and stps joins the two into the via
 * list; pi and pv compute no paths and only read what those searches left behind. Exceptions end
 * here as false or as a result code.
 */
#include "engine/engine.h"

#include <limits>
#include <new>

#include "engine/search_room.h"
#include "network/growth.h"

namespace viapath {

// The two extra nodes cover a link whose ends are both new, the two extra arcs a link travelled
// both ways.
bool Engine::insLink(std::int32_t linkId, std::int32_t nodeA, std::int32_t nodeB, double length,
                     std::int32_t direction) noexcept {
    try {
        // The searches' room before the link: a failure leaves nothing stored.
        reserveSearchRoom(network_.nodes().size() + 2, network_.forward().entryCount() + 2);
        const bool stored = network_.insertLink(linkId, nodeA, nodeB, length, direction);
        // A refused link leaves the generation alone, so what was derived from the network still
        // matches.
        if (stored) changed();
        return stored;
    } catch (...) {
        return false;
    }
}

bool Engine::readTopoFile(const char* path) noexcept {
    SearchRoom room(*this);
    const bool loaded = readTopologyFile(network_, path, &room);
    if (loaded) changed();
    return loaded;
}

TopologyLoad Engine::loadTopology(const char* path, TopologyCounts* counts,
                                  NameEncoding encoding) noexcept {
    SearchRoom room(*this);
    const TopologyLoad result = loadTopologyFile(network_, path, counts, &room, encoding);
    if (result == TopologyLoad::kLoaded) changed();
    return result;
}

bool Engine::addLinks(std::vector<LinkInput>& links) noexcept {
    try {
        SearchRoom room(*this);
        storeLinks(network_, links, &room);
        // Reached only when storeLinks has not thrown; an empty array moves the generation on too.
        changed();
        return true;
    } catch (...) {
        return false;
    }
}

void Engine::reserveSearchRoom(std::size_t nodes, std::size_t arcs) {
    search_.reserve(nodes, arcs);
    forward_.reserve(nodes);
    reverse_.reserve(nodes);
    // viaRoom_ is updated only after the reserve has succeeded: if it throws, the old figure
    // stands and the next call tries again.
    growModestly(viaRoom_, nodes, [this](std::size_t room) {
        via_.reserve(room);
        viaRoom_ = room;
    });
}

// The room must have been reserved before: the second run, on the lists, is outside the try block,
// and nothing may leave a noexcept function.
void Engine::search(LinkStore& links, NodeIndex source, SearchResults& results) noexcept {
    try {
        const SearchGraph form = links.searchForm();
        search_.run(form, source, results);
    } catch (const std::bad_alloc&) {
        search_.run(links, source, results);
    }
}

bool Engine::stp(std::int32_t source) noexcept {
    // An unknown source is turned away before anything is written, so the previous results stay
    // readable.
    const NodeIndex s = network_.nodes().find(source);
    if (s == kNoNode) return false;
    try {
        // Taken already, unless the links came in bulk from a file.
        reserveSearchRoom(network_.nodes().size(), network_.forward().entryCount());
    } catch (...) {
        return false;
    }
    search(network_.forward(), s, forward_);
    return true;
}

bool Engine::stps(std::int32_t nodeA, std::int32_t nodeB) noexcept {
    const NodeIndex a = network_.nodes().find(nodeA);
    if (a == kNoNode) return false;
    try {
        reserveSearchRoom(network_.nodes().size(), network_.forward().entryCount());
    } catch (...) {
        return false;
    }
    search(network_.forward(), a, forward_);
    // Looked up only after the first search: with an unknown nodeB the call returns false, the
    // forward tree is already nodeA's, and the reverse tree and the via list are still those of an
    // earlier call.
    const NodeIndex b = network_.nodes().find(nodeB);
    if (b == kNoNode) return false;
    // In a network of two-way links only, reverse() is the forward store: one
    // search form for both, and half the arcs stay in the cache.
    search(network_.reverse(), b, reverse_);
    // Needs both trees finished. stp does not come here, so after it the via list is still that of
    // the last complete stps.
    via_.rebuild(network_.nodes(), forward_, reverse_, b);
    return true;
}

// Mode 0 asks for the length of the list, a positive mode for the node at that position, counted
// from 1. With three entries, mode 3 gives the last node, mode 4 gives -1 and mode -1 gives -2.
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

// Id 0 selects the via list, so a node with that id cannot be asked about here. For other ids, -2
// means an unknown node or mode, and -1 that the node is known but has no predecessor or no place
// in the list.
std::int32_t Engine::pi(std::int32_t nodeId, std::int32_t mode) const noexcept {
    if (nodeId == 0) return viaQuery(mode);
    if (mode != 1 && mode != -1 && mode != 0) return -2;
    const NodeIds& nodes = network_.nodes();
    const NodeIndex v = nodes.find(nodeId);
    if (v == kNoNode) return -2;
    if (mode == 0) {
        const std::size_t p = via_.positionOf(v, nodeId);
        // Positions count from 1, which leaves 0 free to mean that the node is not in the list.
        return p == 0 ? -1 : static_cast<std::int32_t>(p);
    }
    const SearchResults& r = mode == 1 ? forward_ : reverse_;
    const NodeIndex before = r.predecessorOf(v);
    return before == kNoNode ? -1 : nodes.id(before);
}

double Engine::pv(std::int32_t nodeId, std::int32_t mode) const noexcept {
    if (nodeId == 0) {
        const std::size_t size = via_.size();
        if (mode < 0 || size == 0) return -1.0;
        // Mode 0 takes the total at the last position: with three entries it equals mode 3, while
        // mode 4 gives -1.
        if (mode == 0) return via_.total(size);
        if (static_cast<std::size_t>(mode) > size) return -1.0;
        return via_.total(static_cast<std::size_t>(mode));
    }
    if (mode != 1 && mode != -1 && mode != 0) return -1.0;
    const NodeIndex v = network_.nodes().find(nodeId);
    if (v == kNoNode) return -1.0;
    if (mode == 1) return forward_.distanceOf(v);
    if (mode == -1) return reverse_.distanceOf(v);
    // Both distances are widened before the addition, so the sum is not rounded to a float.
    return static_cast<double>(forward_.distanceOf(v)) +
           static_cast<double>(reverse_.distanceOf(v));
}

std::int32_t Engine::linkId(std::int32_t nodeA, std::int32_t nodeB,
                            std::int32_t direction) const noexcept {
    return network_.linkId(nodeA, nodeB, direction);
}

std::int32_t Engine::posToId(double x, double y) noexcept { return positions_.idOf(x, y); }

}  // namespace viapath
