// Coordinate pairs to sequential ids 1, 2, 3, ... in the order first seen.
#pragma once

#include <cstdint>
#include <unordered_map>

namespace viapath {

class PositionRegistry {
public:
    // The next new pair gets lastId + 1 (0: the sequence starts at 1).
    explicit PositionRegistry(std::int32_t lastId = 0);

    // The pair's id; a new pair gets the next one. -1 when a new pair cannot
    // be registered (no memory, or every positive 32-bit id handed out); the
    // registry is then unchanged.
    std::int32_t idOf(double x, double y) noexcept;

    std::int32_t lastId() const { return lastId_; }
    std::size_t size() const { return ids_.size(); }


private:
    struct Key {
        std::uint64_t x, y;
        bool operator==(const Key& o) const { return x == o.x && y == o.y; }
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const noexcept;
        std::uint64_t key;
    };
    std::unordered_map<Key, std::int32_t, KeyHash> ids_;
    std::int32_t lastId_;
};

}  // namespace viapath
