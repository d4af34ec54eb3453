// One of the network's two adjacency structures (links in their travel
// direction, or all of them reversed), with the search results of its nodes.
//
// Each node's list holds its entries newest first, as LinkID reads them. The
// entries live in two stores: the base, an array form with each node's entries
// side by side (first-out offsets; target and length as the search reads
// them; link ids beside), and the recent links, linked lists in front of the
// base lists for links inserted one at a time since. The first search after
// such insertions merges them into a new base in one counting pass and one
// scatter; a bulk load goes into the base directly.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/rules.h"
#include "network/node_index.h"

namespace viapath {

using LinkIndex = std::uint32_t;
constexpr LinkIndex kNoLink = 0xFFFFFFFFu;

// One entry of a node's list.
struct ListEntry {
    std::int32_t linkId;
    NodeIndex to;
    float length;
};

// One usable arc of the search form.
struct Arc {
    NodeIndex to;
    float length;
};

// The search form: the arcs of node v are arcs[firstOut[v] .. firstOut[v+1]).
// With `unusableArcs`, some arcs have a length no search may take (see
// usableArc), and the search skips them.
struct SearchGraph {
    const std::uint32_t* firstOut;
    const Arc* arcs;
    std::size_t nodeCount;
    bool unusableArcs = false;
    std::size_t arcCount() const { return firstOut[nodeCount]; }
};

class Graph {
public:
    Graph() = default;
    // A mirror refers to another graph: whoever moves both re-points it.
    Graph(const Graph&) = delete;
    Graph& operator=(const Graph&) = delete;
    Graph(Graph&&) = default;
    Graph& operator=(Graph&&) = default;

    // Room for `nodes` more nodes and `links` more entries through addLink.
    // Throws std::bad_alloc with nothing changed.
    void reserveRoom(std::size_t nodes, std::size_t links);
    // All three need reserveRoom() first; then none allocates. A mirror takes
    // no links of its own.
    void addNode() noexcept;
    void addNodes(std::size_t count) noexcept;
    void addLink(std::int32_t linkId, NodeIndex from, NodeIndex to, float length) noexcept;
    // Memory for a bulk addition of `entries` entries, the graph then having
    // at most `nodes` nodes. Throws std::bad_alloc with nothing changed.
    class BatchRoom;
    BatchRoom roomForBatch(std::size_t nodes, std::size_t entries) const;
    // Adds many entries at once, with the same lists as addLink() for each
    // entry in turn, straight into a new base (the recent links with them).
    // forEach(emit) must call emit(linkId, from, to, length) for the same
    // entries in the same order each time, no more than the room was made for.
    template <class ForEachEntry>
    void addBatch(BatchRoom& room, ForEachEntry forEach) noexcept;

    // Makes this graph read its links (lists and search form) from `source`,
    // which must hold exactly the entries this one would; its own results
    // stay its own. Only on a graph without links.
    void mirror(Graph& source) noexcept { mirror_ = &source; }
    bool isMirror() const { return mirror_ != nullptr; }
    // Gives a mirror its own copy of the source's links, with room for
    // `nodes` and `links` more. Throws std::bad_alloc with the mirror unchanged.
    void detach(std::size_t nodes, std::size_t links);

    std::size_t nodeCount() const { return distance_.size(); }
    // Entries in all lists together (the arcs of the search form).
    std::size_t entryCount() const;
    // Calls visit(entry) for node v's entries, newest first, until it
    // returns false.
    template <class Visit>
    void forEachLink(NodeIndex v, Visit visit) const;

    // The search form, after merging the recent links into the base.
    // Throws std::bad_alloc with the graph unchanged: the lists still serve
    // a search then (forEachLink).
    SearchGraph searchForm();

    // Results of the last search over this graph (a node created since then
    // holds distance 0 and no predecessor).
    float* distances() { return distance_.data(); }
    NodeIndex* predecessors() { return predecessor_.data(); }
    float distance(NodeIndex v) const { return distance_[v]; }
    NodeIndex predecessor(NodeIndex v) const { return predecessor_[v]; }

private:
    // The entries of node v in a base are [firstOut[v], firstOut[v+1]); nodes
    // created since it was laid out have none there.
    struct Base {
        std::vector<std::uint32_t> firstOut;
        std::unique_ptr<Arc[]> arcs;
        std::unique_ptr<std::int32_t[]> linkIds;
        std::size_t unusable = 0;  // entries that no search takes
    };

public:
    class BatchRoom {
        friend class Graph;
        Base base;
    };

private:
    struct RecentLink {
        std::int32_t linkId;
        NodeIndex from;
        NodeIndex to;
        float length;
        LinkIndex next;  // the next (older) recent entry of the same node
    };
    // Lays out a new base in `room` for firstOut[v] new entries of each node
    // v (as counted there) in front of its old ones, copies the old ones, and
    // leaves in firstOut[v] the end of v's new entries: filling them
    // backwards brings it down to where v's entries start.
    void layOut(BatchRoom& room) const noexcept;
    void placeRecent(BatchRoom& room) const noexcept;
    static void placeEntry(BatchRoom& room, std::int32_t linkId, NodeIndex from, NodeIndex to,
                           float length) noexcept;
    void install(Base& fresh) noexcept;
    const Graph& store() const { return mirror_ ? *mirror_ : *this; }

    Base base_;
    std::vector<LinkIndex> recentHead_;  // per node, kNoLink when none
    std::vector<RecentLink> recent_;

    std::vector<float> distance_;
    std::vector<NodeIndex> predecessor_;

    Graph* mirror_ = nullptr;  // the graph whose links these are, if any
};

inline void Graph::placeEntry(BatchRoom& room, std::int32_t linkId, NodeIndex from, NodeIndex to,
                              float length) noexcept {
    const std::uint32_t at = --room.base.firstOut[from];
    room.base.arcs[at] = Arc{to, length};
    room.base.linkIds[at] = linkId;
    room.base.unusable += !usableArc(from, to, length);
}

template <class Visit>
void Graph::forEachLink(NodeIndex v, Visit visit) const {
    const Graph& g = store();
    for (LinkIndex l = g.recentHead_[v]; l != kNoLink; l = g.recent_[l].next) {
        const RecentLink& r = g.recent_[l];
        if (!visit(ListEntry{r.linkId, r.to, r.length})) return;
    }
    const Base& b = g.base_;
    if (v + 1 >= b.firstOut.size()) return;  // created since the base was laid out
    for (std::uint32_t i = b.firstOut[v]; i < b.firstOut[v + 1]; ++i)
        if (!visit(ListEntry{b.linkIds[i], b.arcs[i].to, b.arcs[i].length})) return;
}

template <class ForEachEntry>
void Graph::addBatch(BatchRoom& room, ForEachEntry forEach) noexcept {
    if (mirror_) return;
    std::vector<std::uint32_t>& count = room.base.firstOut;
    count.assign(nodeCount() + 1, 0u);  // reserved
    forEach([&count](std::int32_t, NodeIndex from, NodeIndex, float) { ++count[from]; });
    for (const RecentLink& r : recent_) ++count[r.from];
    layOut(room);
    placeRecent(room);
    // Newer than every recent link: in front of them.
    forEach([this, &room](std::int32_t linkId, NodeIndex from, NodeIndex to, float length) {
        placeEntry(room, linkId, from, to, length);
    });
    install(room.base);
}

}  // namespace viapath
