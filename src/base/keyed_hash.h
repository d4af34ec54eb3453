// Hashes for tables whose keys come from outside (node ids, coordinates):
// keyed with a random number drawn once per process, so that nobody can
// prepare keys that all land in one bucket, and mixed so that every input
// bit moves every output bit.
#pragma once

#include <cstddef>
#include <cstdint>

namespace viapath {

// The process's random key: drawn on first use, the same from then on.
// Thread-safe.
std::uint64_t processHashKey() noexcept;

// A bijective 64-bit finaliser with full avalanche (the one of MurmurHash3).
inline std::uint64_t mixBits(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return h;
}

// Every bit of the result depends on every bit of `value` and of the key.
inline std::uint64_t keyedHash(std::uint64_t value, std::uint64_t key) {
    return mixBits(mixBits(value ^ key) + key);
}

// Two words, e.g. the bits of a coordinate pair.
inline std::uint64_t keyedHash(std::uint64_t first, std::uint64_t second, std::uint64_t key) {
    return mixBits(keyedHash(first, key) ^ second ^ (key >> 1));
}

// A hasher of 32-bit ids for std::unordered_map and the like, keyed with the
// process's key: `Map map(0, KeyedIdHash{})`.
struct KeyedIdHash {
    std::uint64_t key = processHashKey();
    std::size_t operator()(std::int32_t id) const noexcept {
        return static_cast<std::size_t>(keyedHash(static_cast<std::uint32_t>(id), key));
    }
};

}  // namespace viapath
