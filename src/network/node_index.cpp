#include "network/node_index.h"

#include <algorithm>

#include "base/keyed_hash.h"
#include "network/growth.h"

namespace viapath {

std::size_t NodeIds::slotOf(std::int32_t id) const {
    const std::size_t mask = slots_.size() - 1;
    // Keyed: ids come from the host and its files, and ids prepared to share
    // a slot would make every lookup walk all of them.
    std::size_t s =
        static_cast<std::size_t>(keyedHash(static_cast<std::uint32_t>(id), hashKey_)) & mask;
    while (slots_[s].index != kNoNode && slots_[s].id != id) s = (s + 1) & mask;
    return s;
}

NodeIndex NodeIds::find(std::int32_t id) const {
    if (isDirect(id)) return direct_[static_cast<std::uint32_t>(id)];
    if (slots_.empty()) return kNoNode;
    return slots_[slotOf(id)].index;
}

void NodeIds::rehash(std::size_t slotCount) {
    std::vector<Slot> fresh(slotCount, Slot{0, kNoNode});
    slots_.swap(fresh);
    hashed_ = 0;
    for (NodeIndex i = 0; i < ids_.size(); ++i) {
        if (isDirect(ids_[i])) continue;
        slots_[slotOf(ids_[i])] = Slot{ids_[i], i};
        ++hashed_;
    }
}

// Widens the direct range to take `largestId` when that keeps the array
// within a few entries per node; ids that move into the range leave the
// hash table.
void NodeIds::growDirect(std::size_t extra, std::int32_t largestId) {
    if (largestId < 0 || isDirect(largestId)) return;
    const std::size_t limit = 4 * (ids_.size() + extra) + 4096;
    const auto wanted = static_cast<std::size_t>(largestId) + 1;
    if (wanted > limit) return;
    const std::size_t size =
        std::min(limit, std::max({wanted, direct_.size() * 2, std::size_t{1024}}));
    std::vector<NodeIndex> wider(direct_);
    wider.resize(size, kNoNode);
    for (NodeIndex i = 0; i < ids_.size(); ++i) {
        const auto id = static_cast<std::uint32_t>(ids_[i]);
        if (id >= direct_.size() && id < size) wider[id] = i;
    }
    direct_.swap(wider);
    try {
        if (!slots_.empty()) rehash(slots_.size());  // allocates before it changes anything
    } catch (...) {
        direct_.swap(wider);
        throw;
    }
}

void NodeIds::growSlots(std::size_t extra) {
    // Keep the load factor at or below one half.
    const std::size_t need = (hashed_ + extra) * 2;
    if (slots_.size() >= need) return;
    std::size_t count = slots_.empty() ? 64 : slots_.size();
    while (count < need) count *= 2;
    rehash(count);
}

void NodeIds::reserveRoom(std::size_t extra, std::int32_t smallestId, std::int32_t largestId) {
    viapath::reserveRoom(ids_, extra);
    growDirect(extra, largestId);
    // No table to grow when every new id falls into the direct range.
    if (smallestId < 0 || !isDirect(largestId)) growSlots(extra);
}

NodeIndex NodeIds::findOrAdd(std::int32_t id, bool& created) noexcept {
    const auto index = static_cast<NodeIndex>(ids_.size());
    if (isDirect(id)) {
        NodeIndex& at = direct_[static_cast<std::uint32_t>(id)];
        created = at == kNoNode;
        if (!created) return at;
        at = index;
    } else {
        const std::size_t s = slotOf(id);
        created = slots_[s].index == kNoNode;
        if (!created) return slots_[s].index;
        slots_[s] = Slot{id, index};
        ++hashed_;
    }
    ids_.push_back(id);  // capacity reserved: no allocation
    return index;
}

const std::vector<NodeIndex>& NodeIds::ascending() {
    if (ascendingIsCurrent()) return ordered_;
    const auto byId = [this](NodeIndex a, NodeIndex b) { return ids_[a] < ids_[b]; };
    std::vector<NodeIndex> added;
    added.reserve(ids_.size() - ordered_.size());
    for (auto i = static_cast<NodeIndex>(ordered_.size()); i < ids_.size(); ++i) added.push_back(i);
    std::sort(added.begin(), added.end(), byId);
    std::vector<NodeIndex> merged(ids_.size());
    std::merge(ordered_.begin(), ordered_.end(), added.begin(), added.end(), merged.begin(), byId);
    ordered_.swap(merged);
    return ordered_;
}

}  // namespace viapath
