/*
 * Keeps one graph's adjacency lists in a compact base plus linked lists of links added since.
 * Single insertions reserve room first, then push onto the front of a node's recent list without
 * allocating. Searches and bulk loads build a new base: they allocate it, count entries per node,
 * copy the old entries behind the gaps and fill the gaps backwards. Because allocation comes
 * before any change to the store, a failure leaves the lists as they were.
 */
#include "network/link_store.h"

#include <algorithm>
#include <new>
#include <utility>

#include "network/growth.h"

namespace viapath {

void LinkStore::reserveRoom(std::size_t nodes, std::size_t links) {
    if (links == 0 && !heads_) return;  // new nodes are only counted
    growCapacity(recentHead_.capacity(), nodes_ + nodes, recentHead_.max_size(),
                 [this](std::size_t capacity) { recentHead_.reserve(capacity); });
    viapath::reserveRoom(recent_, links);
    // Nodes added while no heads existed were only counted in nodes_, so each of them gets an
    // empty list here.
    if (!heads_) recentHead_.assign(nodes_, kNoLink);  // within the room just taken
    heads_ = true;
}

LinkStore& LinkStore::operator=(LinkStore&& other) noexcept {
    // Without this check the exchanges below would empty the store being assigned to itself.
    if (this == &other) return *this;
    base_ = std::exchange(other.base_, Base{});
    keepsLinkIds_ = other.keepsLinkIds_;
    nodes_ = std::exchange(other.nodes_, 0);
    recentHead_ = std::move(other.recentHead_);
    other.recentHead_.clear();
    heads_ = std::exchange(other.heads_, false);
    recent_ = std::move(other.recent_);
    other.recent_.clear();
    return *this;
}

void LinkStore::addNode() noexcept {
    ++nodes_;
    // While heads exist there must be one per node, since addLink indexes them by node without a
    // check.
    if (heads_) recentHead_.push_back(kNoLink);
}

void LinkStore::addNodes(std::size_t count) noexcept {
    nodes_ += count;
    if (heads_) recentHead_.resize(nodes_, kNoLink);
}

void LinkStore::addLink(std::int32_t linkId, NodeIndex from, NodeIndex to, float length) noexcept {
    // The entry's index is its position before the push. It takes the old head as its next and
    // becomes the head itself, so a walk from the head meets the newest link first.
    const auto index = static_cast<LinkIndex>(recent_.size());
    if (!keepsLinkIds_) linkId = kNoLinkId;
    recent_.push_back(RecentLink{linkId, from, to, length, recentHead_[from]});
    recentHead_[from] = index;
}

LinkStore LinkStore::copyWithoutLinkIds(const LinkStore& source, std::size_t nodes,
                                        std::size_t links) {
    const std::vector<std::uint32_t>& firstOut = source.base_.firstOut;
    const std::size_t entries = firstOut.empty() ? 0 : firstOut.back();
    LinkStore copy(false);
    copy.nodes_ = source.nodes_;
    copy.heads_ = source.heads_;
    Base& base = copy.base_;
    base.firstOut.reserve(firstOut.size());
    base.arcs.reset(new Arc[entries]);
    // Room for the additions is taken up front because copying a vector's elements does not carry
    // over its spare capacity. The assigns below then stay within it.
    if (source.heads_) viapath::reserveRoom(copy.recentHead_, source.recentHead_.size() + nodes);
    viapath::reserveRoom(copy.recent_, source.recent_.size() + links);

    base.firstOut.assign(firstOut.begin(), firstOut.end());
    std::copy(source.base_.arcs.get(), source.base_.arcs.get() + entries, base.arcs.get());
    base.unusable = source.base_.unusable;
    base.usableLength = source.base_.usableLength;
    copy.recentHead_.assign(source.recentHead_.begin(), source.recentHead_.end());
    copy.recent_.assign(source.recent_.begin(), source.recent_.end());
    // Base entries without an id array read as kNoLinkId, so the recent ones must carry the same
    // value.
    for (RecentLink& r : copy.recent_) r.linkId = kNoLinkId;
    return copy;
}

LinkStore::NewBase LinkStore::allocateNewBase(std::size_t nodes, std::size_t entries) const {
    NewBase fresh;
    const std::size_t old = base_.firstOut.empty() ? 0 : base_.firstOut.back();
    // Offsets are 32-bit; the sum cannot wrap, each part counts stored objects.
    const std::size_t total = old + recent_.size() + entries;
    if (total >= 0xFFFFFFFFu) throw std::bad_alloc();
    fresh.base.firstOut.reserve(nodes + 1);
    fresh.base.arcs.reset(new Arc[total]);
    if (keepsLinkIds_) fresh.base.linkIds.reset(new std::int32_t[total]);
    return fresh;
}

void LinkStore::copyOldEntriesBehindNew(NewBase& fresh) const noexcept {
    const std::size_t n = nodeCount();
    const std::vector<std::uint32_t>& old = base_.firstOut;
    const std::size_t oldNodes = old.empty() ? 0 : old.size() - 1;
    std::vector<std::uint32_t>& firstOut = fresh.base.firstOut;
    Arc* arcs = fresh.base.arcs.get();
    std::int32_t* linkIds = fresh.base.linkIds.get();
    // Worked example: new counts 2 and 1 with old offsets 0, 3, 4. Node 0 gets newEnd 2 and its
    // old entries at 2..4; node 1 gets newEnd 6 and its old entry at 6; the final offset is 7.
    // Filling backwards then lowers the first two offsets to 0 and 5, the true list starts.
    std::uint32_t at = 0;
    for (std::size_t v = 0; v < n; ++v) {
        const std::uint32_t newEnd = at + firstOut[v];
        firstOut[v] = newEnd;
        at = newEnd;
        // Nodes newer than the old base have no entries there, and reading old[v + 1] for them
        // would run past its end.
        if (v >= oldNodes) continue;
        const std::uint32_t begin = old[v], end = old[v + 1];
        std::copy(base_.arcs.get() + begin, base_.arcs.get() + end, arcs + newEnd);
        if (linkIds)
            std::copy(base_.linkIds.get() + begin, base_.linkIds.get() + end, linkIds + newEnd);
        at += end - begin;
    }
    firstOut[n] = at;
    // The totals start from the old base's, and placeEntry adds each new entry to them.
    fresh.base.unusable = base_.unusable;
    fresh.base.usableLength = base_.usableLength;
}

void LinkStore::placeRecent(NewBase& fresh) const noexcept {
    // Runs oldest to newest; as each entry goes in front of the one before, the newest ends up
    // first.
    for (const RecentLink& r : recent_) placeEntry(fresh, r.linkId, r.from, r.to, r.length);
}

void LinkStore::replaceBase(Base& fresh) noexcept {
    base_ = std::move(fresh);
    // Swapping with an empty vector gives the memory back, which clear() would not do.
    std::vector<RecentLink>().swap(recent_);
    std::vector<LinkIndex>().swap(recentHead_);
    heads_ = false;
}

SearchGraph LinkStore::searchForm() {
    const std::size_t n = nodeCount();
    // Nodes come with links, so the base lacks nodes only while there are
    // recent links; the check keeps the form whole all the same.
    if (!recent_.empty() || base_.firstOut.size() != n + 1) {
        // Only this call can throw; addBulk then merges just the recent links, as the empty
        // callback emits nothing. The pointers returned below stay valid only until the base is
        // replaced again.
        NewBase fresh = allocateNewBase(n, 0);
        addBulk(fresh, [](auto) {});
    }
    return SearchGraph{base_.firstOut.data(), base_.arcs.get(), n, base_.unusable != 0,
                       base_.typicalArcLength()};
}

float LinkStore::Base::typicalArcLength() const {
    const std::size_t entries = firstOut.empty() ? 0 : firstOut.back();
    const std::size_t usable = entries - unusable;
    return usable == 0 ? 0.0f : static_cast<float>(usableLength / static_cast<double>(usable));
}

std::size_t LinkStore::entryCount() const {
    return (base_.firstOut.empty() ? 0 : base_.firstOut.back()) + recent_.size();
}

}  // namespace viapath
