// The node ids of the network: dense indices in creation order, a hash index
// from id to dense index, and the ascending-id order, kept up to date lazily.
#pragma once

#include <cstdint>
#include <vector>

namespace viapath {

using NodeIndex = std::uint32_t;
constexpr NodeIndex kNoNode = 0xFFFFFFFFu;

class NodeIds {
public:
    // Dense index of `id`, or kNoNode. Never creates anything.
    NodeIndex find(std::int32_t id) const;

    // Makes sure that adding `extra` new ids cannot allocate. Throws
    // std::bad_alloc with nothing changed.
    void reserveRoom(std::size_t extra);

    // Index of `id`, creating it when missing; `created` tells which. Must be
    // preceded by reserveRoom(): then it never allocates and never throws.
    NodeIndex findOrAdd(std::int32_t id, bool& created) noexcept;

    std::size_t size() const { return ids_.size(); }
    std::int32_t id(NodeIndex i) const { return ids_[i]; }

    // Dense indices in ascending signed id order. Merges the ids created since
    // the last call; throws std::bad_alloc with the old order kept.
    const std::vector<NodeIndex>& ascending();
    bool ascendingIsCurrent() const { return ordered_.size() == ids_.size(); }

private:
    struct Slot {
        std::int32_t id;
        NodeIndex index;  // kNoNode marks an empty slot
    };
    std::size_t slotOf(std::int32_t id) const;
    void rehash(std::size_t slotCount);

    std::vector<std::int32_t> ids_;
    std::vector<Slot> slots_;       // open addressing, power-of-two size
    std::vector<NodeIndex> ordered_;
};

}  // namespace viapath
