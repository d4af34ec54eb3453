// The store of one of the network's two adjacency structures (links in their
// travel direction, or all of them reversed): what LinkID and the search read.
//
// Each node's list holds its entries newest first, as LinkID reads them. The
// entries live in two stores: the base, an array form with each node's entries
// side by side (first-out offsets; target and length as the search reads
// them; link ids beside), and the recent links, linked lists in front of the
// base lists for links inserted one at a time since. The first search after
// such insertions merges them into a new base in one counting pass and one
// scatter, and releases the recent lists with their heads (4 bytes a node);
// a bulk load goes into the base directly and never lays the heads out.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "base/rules.h"
#include "network/node_index.h"

namespace viapath {

using LinkIndex = std::uint32_t;
constexpr LinkIndex kNoLink = 0xFFFFFFFFu;

// One entry of a node's list; linkId is kNoLinkId in a store that keeps no
// link ids (the reverse graph's: the network derives them from the forward one).
constexpr std::int32_t kNoLinkId = -1;
struct ListEntry {
    std::int32_t linkId;
    NodeIndex to;
    float length;
};

// One arc of the search form.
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
    float typicalArcLength = 0.0f;  // the mean usable length; 0 when none
    std::size_t arcCount() const { return firstOut[nodeCount]; }
};

class LinkStore {
public:
    LinkStore() = default;
    explicit LinkStore(bool keepsLinkIds) : keepsLinkIds_(keepsLinkIds) {}
    LinkStore(const LinkStore&) = delete;
    LinkStore& operator=(const LinkStore&) = delete;
    // A store moved from is left empty.
    LinkStore(LinkStore&& other) noexcept { *this = std::move(other); }
    LinkStore& operator=(LinkStore&& other) noexcept;

    // Room for `nodes` more nodes and `links` more entries through addLink
    // (which lays out the recent lists' heads when `links` is not 0).
    // Throws std::bad_alloc with nothing changed.
    void reserveRoom(std::size_t nodes, std::size_t links);
    // All three need reserveRoom() first; then none allocates.
    void addNode() noexcept;
    void addNodes(std::size_t count) noexcept;
    void addLink(std::int32_t linkId, NodeIndex from, NodeIndex to, float length) noexcept;
    // The arrays of a new base for a bulk addition of `entries` entries, the
    // store then having at most `nodes` nodes. Throws std::bad_alloc with
    // nothing changed.
    class NewBase;
    NewBase allocateNewBase(std::size_t nodes, std::size_t entries) const;
    // Adds many entries at once, with the same lists as addLink() for each
    // entry in turn, straight into `fresh` (the recent links with them),
    // which becomes the base. forEach(emit) must call emit(linkId, from, to,
    // length) for the same entries in the same order each time, no more than
    // `fresh` was allocated for.
    template <class ForEachEntry>
    void addBulk(NewBase& fresh, ForEachEntry forEach) noexcept;

    // A copy of `source`'s lists without their link ids, with room for
    // `nodes` and `links` more. Throws std::bad_alloc.
    static LinkStore copyWithoutLinkIds(const LinkStore& source, std::size_t nodes,
                                        std::size_t links);
    bool keepsLinkIds() const { return keepsLinkIds_; }

    std::size_t nodeCount() const { return nodes_; }
    // Entries in all lists together (the arcs of the search form).
    std::size_t entryCount() const;
    // Calls visit(entry) for node v's entries, newest first, until it
    // returns false.
    template <class Visit>
    void forEachLink(NodeIndex v, Visit visit) const;

    // The search form, after merging the recent links into the base.
    // Throws std::bad_alloc with the store unchanged: the lists still serve
    // a search then (forEachLink).
    SearchGraph searchForm();
    // The search form's mean usable arc length as last laid out (0 when
    // none): a hint for the queue's buckets, which any value serves.
    float typicalArcLength() const { return base_.typicalArcLength(); }

private:
    // The entries of node v in a base are [firstOut[v], firstOut[v+1]); nodes
    // created since it was laid out have none there.
    struct Base {
        std::vector<std::uint32_t> firstOut;
        std::unique_ptr<Arc[]> arcs;
        std::unique_ptr<std::int32_t[]> linkIds;  // null in a store without them
        std::size_t unusable = 0;  // entries that no search takes
        double usableLength = 0;   // the sum of the others' lengths
        float typicalArcLength() const;
    };

public:
    class NewBase {
        friend class LinkStore;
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
    // Makes room in `fresh` for firstOut[v] new entries of each node v (as
    // counted there) in front of its old ones, copies the old ones behind
    // them, and leaves in firstOut[v] the end of v's new entries: filling
    // them backwards brings it down to where v's entries start.
    void copyOldEntriesBehindNew(NewBase& fresh) const noexcept;
    void placeRecent(NewBase& fresh) const noexcept;
    static void placeEntry(NewBase& fresh, std::int32_t linkId, NodeIndex from, NodeIndex to,
                           float length) noexcept;
    // The new base replaces the old one and the recent lists.
    void replaceBase(Base& fresh) noexcept;

    Base base_;
    bool keepsLinkIds_ = true;
    std::size_t nodes_ = 0;
    // Per node, kNoLink when none; laid out only while `heads_`, which
    // reserveRoom for links sets and the merge clears.
    std::vector<LinkIndex> recentHead_;
    bool heads_ = false;
    std::vector<RecentLink> recent_;
};

inline void LinkStore::placeEntry(NewBase& fresh, std::int32_t linkId, NodeIndex from,
                                  NodeIndex to, float length) noexcept {
    const std::uint32_t at = --fresh.base.firstOut[from];
    fresh.base.arcs[at] = Arc{to, length};
    if (fresh.base.linkIds) fresh.base.linkIds[at] = linkId;
    const bool usable = usableArc(from, to, length);
    fresh.base.unusable += !usable;
    fresh.base.usableLength += usable ? length : 0.0f;
}

template <class Visit>
void LinkStore::forEachLink(NodeIndex v, Visit visit) const {
    for (LinkIndex l = recent_.empty() ? kNoLink : recentHead_[v]; l != kNoLink;
         l = recent_[l].next) {
        const RecentLink& r = recent_[l];
        if (!visit(ListEntry{r.linkId, r.to, r.length})) return;
    }
    const Base& b = base_;
    if (v + 1 >= b.firstOut.size()) return;  // created since the base was laid out
    const std::int32_t* ids = b.linkIds.get();
    for (std::uint32_t i = b.firstOut[v]; i < b.firstOut[v + 1]; ++i)
        if (!visit(ListEntry{ids ? ids[i] : kNoLinkId, b.arcs[i].to, b.arcs[i].length})) return;
}

template <class ForEachEntry>
void LinkStore::addBulk(NewBase& fresh, ForEachEntry forEach) noexcept {
    std::vector<std::uint32_t>& count = fresh.base.firstOut;
    count.assign(nodeCount() + 1, 0u);  // reserved
    forEach([&count](std::int32_t, NodeIndex from, NodeIndex, float) { ++count[from]; });
    for (const RecentLink& r : recent_) ++count[r.from];
    copyOldEntriesBehindNew(fresh);
    placeRecent(fresh);
    // Newer than every recent link: in front of them.
    forEach([&fresh](std::int32_t linkId, NodeIndex from, NodeIndex to, float length) {
        placeEntry(fresh, linkId, from, to, length);
    });
    replaceBase(fresh.base);
}

}  // namespace viapath
