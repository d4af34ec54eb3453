// Coordinate pairs to sequential ids 1, 2, 3, ... in the order first seen.
#pragma once

#include <cstdint>
#include <unordered_map>

namespace viapath {

class PositionRegistry {
public:
    // The pair's id; a new pair gets the next one. -1 when a new pair cannot
    // be registered (no memory, or every positive 32-bit id handed out); the
    // registry is then unchanged.
    std::int32_t idOf(double x, double y) noexcept;

    std::int32_t lastId() const { return lastId_; }
    std::size_t size() const { return ids_.size(); }

    // For tests of the id limit: continue the sequence after `id`.
    void setLastIdForTesting(std::int32_t id) { lastId_ = id; }

private:
    struct Key {
        std::uint64_t x, y;
        bool operator==(const Key& o) const { return x == o.x && y == o.y; }
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const noexcept;
    };
    std::unordered_map<Key, std::int32_t, KeyHash> ids_;
    std::int32_t lastId_ = 0;
};

}  // namespace viapath
