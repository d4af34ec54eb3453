// The node ids of the network: dense indices in creation order, an index from
// id to dense index, and the ascending-id order, kept up to date lazily.
//
// Most networks number their nodes 1..N or close to it: ids from 0 up to a
// few times the node count are looked up in a plain array, which costs one
// (usually cached) read; every other id goes through a hash table keyed per
// process, so that no set of ids can be prepared to collide.
#pragma once

#include <cstdint>
#include <vector>

#include "base/keyed_hash.h"

namespace viapath {

using NodeIndex = std::uint32_t;
constexpr NodeIndex kNoNode = 0xFFFFFFFFu;

class NodeIds {
public:
    // Dense index of `id`, or kNoNode. Never creates anything.
    NodeIndex find(std::int32_t id) const;

    // Makes sure that adding `extra` new ids, none below `smallestId` nor
    // above `largestId`, cannot allocate. Throws std::bad_alloc with nothing
    // changed.
    void reserveRoom(std::size_t extra, std::int32_t smallestId, std::int32_t largestId);

    // Index of `id`, creating it when missing; `created` tells which. Must be
    // preceded by reserveRoom(): then it never allocates and never throws.
    NodeIndex findOrAdd(std::int32_t id, bool& created) noexcept;

    std::size_t size() const { return ids_.size(); }
    // Ids that fit without allocating.
    std::size_t capacity() const { return ids_.capacity(); }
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
    bool isDirect(std::int32_t id) const {
        return static_cast<std::uint32_t>(id) < direct_.size();
    }
    // Rebuilds the hash table with `slotCount` slots over the ids outside the
    // direct range.
    void rehash(std::size_t slotCount);
    void growDirect(std::size_t extra, std::int32_t largestId);
    void growSlots(std::size_t extra);

    std::vector<std::int32_t> ids_;
    std::vector<NodeIndex> direct_;  // by id, for ids 0 .. direct_.size() - 1
    std::vector<Slot> slots_;        // open addressing, power-of-two size
    std::size_t hashed_ = 0;         // ids held in slots_
    std::uint64_t hashKey_ = processHashKey();
    std::vector<NodeIndex> ordered_;
};

}  // namespace viapath
