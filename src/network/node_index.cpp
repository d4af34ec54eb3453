#include "network/node_index.h"

#include <algorithm>

#include "network/growth.h"

namespace viapath {

namespace {
std::size_t hashOf(std::int32_t id) {
    // Fibonacci hashing spreads consecutive ids over the whole table.
    return static_cast<std::size_t>(static_cast<std::uint32_t>(id) * 0x9E3779B1u);
}
}  // namespace

std::size_t NodeIds::slotOf(std::int32_t id) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t s = hashOf(id) & mask;
    while (slots_[s].index != kNoNode && slots_[s].id != id) s = (s + 1) & mask;
    return s;
}

NodeIndex NodeIds::find(std::int32_t id) const {
    if (slots_.empty()) return kNoNode;
    return slots_[slotOf(id)].index;
}

void NodeIds::rehash(std::size_t slotCount) {
    std::vector<Slot> fresh(slotCount, Slot{0, kNoNode});
    slots_.swap(fresh);
    for (NodeIndex i = 0; i < ids_.size(); ++i) slots_[slotOf(ids_[i])] = Slot{ids_[i], i};
}

void NodeIds::reserveRoom(std::size_t extra) {
    viapath::reserveRoom(ids_, extra);
    // Keep the load factor at or below one half.
    const std::size_t need = (ids_.size() + extra) * 2;
    if (slots_.size() < need) {
        std::size_t count = slots_.empty() ? 64 : slots_.size();
        while (count < need) count *= 2;
        rehash(count);
    }
}

NodeIndex NodeIds::findOrAdd(std::int32_t id, bool& created) noexcept {
    const std::size_t s = slotOf(id);
    if (slots_[s].index != kNoNode) {
        created = false;
        return slots_[s].index;
    }
    const auto index = static_cast<NodeIndex>(ids_.size());
    ids_.push_back(id);  // capacity reserved: no allocation
    slots_[s] = Slot{id, index};
    created = true;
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
