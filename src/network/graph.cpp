/*
 * Keeps adjacency lists in a packed base plus linked lists of recently added links, and merges the
 * two when a search needs contiguous arcs. Operations that allocate do so before changing
 * anything, so the steps that write can be noexcept. A merge takes its memory from roomForBatch(),
 * then addBatch() counts entries per node, runs layOut() and placeRecent(), and install() swaps
 * the result in. A mirror holds only its own search results and reads links through its source.
 */
#include "network/graph.h"

#include <algorithm>
#include <new>
#include <utility>

#include "network/growth.h"

namespace viapath {

void Graph::reserveRoom(std::size_t nodes, std::size_t links) {
    viapath::reserveRoom(distance_, nodes);
    viapath::reserveRoom(predecessor_, nodes);
    if (mirror_) return;
    viapath::reserveRoom(recentHead_, nodes);
    viapath::reserveRoom(recent_, links);
}

void Graph::addNode() noexcept {
    distance_.push_back(0.0f);
    predecessor_.push_back(kNoNode);
    if (!mirror_) recentHead_.push_back(kNoLink);
}

void Graph::addNodes(std::size_t count) noexcept {
    const std::size_t n = distance_.size() + count;
    distance_.resize(n, 0.0f);
    predecessor_.resize(n, kNoNode);
    if (!mirror_) recentHead_.resize(n, kNoLink);
}

void Graph::addLink(std::int32_t linkId, NodeIndex from, NodeIndex to, float length) noexcept {
    if (mirror_) return;
    // The index is taken before the push, and the old head becomes `next`, so the list stays
    // newest first.
    const auto index = static_cast<LinkIndex>(recent_.size());
    recent_.push_back(RecentLink{linkId, from, to, length, recentHead_[from]});
    recentHead_[from] = index;
}

void Graph::detach(std::size_t nodes, std::size_t links) {
    if (!mirror_) return;
    const Graph& source = *mirror_;
    const std::vector<std::uint32_t>& firstOut = source.base_.firstOut;
    const std::size_t entries = firstOut.empty() ? 0 : firstOut.back();
    Base base;
    base.firstOut.reserve(firstOut.size());
    base.arcs.reset(new Arc[entries]);
    base.linkIds.reset(new std::int32_t[entries]);
    std::vector<LinkIndex> heads;
    viapath::reserveRoom(heads, source.recentHead_.size() + nodes);
    std::vector<RecentLink> recent;
    viapath::reserveRoom(recent, source.recent_.size() + links);

    // Nothing below allocates, so a failure can only occur while the mirror is still intact. The
    // `next` indices stay valid because the recent links are copied in the same order.
    base.firstOut.assign(firstOut.begin(), firstOut.end());
    std::copy(source.base_.arcs.get(), source.base_.arcs.get() + entries, base.arcs.get());
    std::copy(source.base_.linkIds.get(), source.base_.linkIds.get() + entries, base.linkIds.get());
    base.unusable = source.base_.unusable;
    heads.assign(source.recentHead_.begin(), source.recentHead_.end());
    recent.assign(source.recent_.begin(), source.recent_.end());
    base_ = std::move(base);
    recentHead_.swap(heads);
    recent_.swap(recent);
    mirror_ = nullptr;
}

Graph::BatchRoom Graph::roomForBatch(std::size_t nodes, std::size_t entries) const {
    BatchRoom room;
    if (mirror_) return room;
    const std::size_t old = base_.firstOut.empty() ? 0 : base_.firstOut.back();
    // Offsets are 32-bit; the sum cannot wrap, each part counts stored objects.
    const std::size_t total = old + recent_.size() + entries;
    if (total >= 0xFFFFFFFFu) throw std::bad_alloc();
    // One more than the nodes, for the closing offset; addBatch() is noexcept and fills this
    // vector without allocating.
    room.base.firstOut.reserve(nodes + 1);
    room.base.arcs.reset(new Arc[total]);
    room.base.linkIds.reset(new std::int32_t[total]);
    return room;
}

// Example: node 0 has 2 new and 3 old entries, node 1 has 1 new and none old. Node 0's old entries
// go to 2..4 and firstOut becomes {2, 6, 6}; placing the new entries backwards then lowers it to
// {0, 5, 6}.
void Graph::layOut(BatchRoom& room) const noexcept {
    const std::size_t n = nodeCount();
    const std::vector<std::uint32_t>& old = base_.firstOut;
    const std::size_t oldNodes = old.empty() ? 0 : old.size() - 1;
    std::vector<std::uint32_t>& firstOut = room.base.firstOut;
    Arc* arcs = room.base.arcs.get();
    std::int32_t* linkIds = room.base.linkIds.get();
    std::uint32_t at = 0;
    for (std::size_t v = 0; v < n; ++v) {
        const std::uint32_t newEnd = at + firstOut[v];
        firstOut[v] = newEnd;
        at = newEnd;
        if (v >= oldNodes) continue;
        const std::uint32_t begin = old[v], end = old[v + 1];
        std::copy(base_.arcs.get() + begin, base_.arcs.get() + end, arcs + newEnd);
        std::copy(base_.linkIds.get() + begin, base_.linkIds.get() + end, linkIds + newEnd);
        at += end - begin;
    }
    firstOut[n] = at;
    room.base.unusable = base_.unusable;
}

void Graph::placeRecent(BatchRoom& room) const noexcept {
    // Oldest first: each entry lands in front of the one before, which leaves the newest at the
    // head.
    for (const RecentLink& r : recent_) placeEntry(room, r.linkId, r.from, r.to, r.length);
}

void Graph::install(Base& fresh) noexcept {
    base_ = std::move(fresh);
    if (!recent_.empty()) {
        // Swapping with an empty vector releases the memory, which clear() would keep. The heads
        // must be reset with it, since they index into it.
        std::vector<RecentLink>().swap(recent_);
        std::fill(recentHead_.begin(), recentHead_.end(), kNoLink);
    }
}

SearchGraph Graph::searchForm() {
    if (mirror_) return mirror_->searchForm();
    const std::size_t n = nodeCount();
    // Nodes come with links, so the base lacks nodes only while there are
    // recent links; the check keeps the form whole all the same.
    if (!recent_.empty() || base_.firstOut.size() != n + 1) {
        BatchRoom room = roomForBatch(n, 0);
        addBatch(room, [](auto) {});
    }
    // These pointers refer to the current base and dangle once another batch is installed.
    return SearchGraph{base_.firstOut.data(), base_.arcs.get(), n, base_.unusable != 0};
}

std::size_t Graph::entryCount() const {
    const Graph& g = store();
    return (g.base_.firstOut.empty() ? 0 : g.base_.firstOut.back()) + g.recent_.size();
}

}  // namespace viapath
