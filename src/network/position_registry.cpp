#include "network/position_registry.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace viapath {

namespace {
// Exact comparison, with -0.0 equal to 0.0 and every NaN one value.
std::uint64_t canonicalBits(double v) {
    if (std::isnan(v)) return 0x7FF8000000000000ull;
    if (v == 0.0) v = 0.0;
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}
}  // namespace

std::size_t PositionRegistry::KeyHash::operator()(const Key& k) const noexcept {
    std::uint64_t h = k.x * 0x9E3779B97F4A7C15ull;
    h ^= (h >> 29) ^ k.y;
    h *= 0xBF58476D1CE4E5B9ull;
    return static_cast<std::size_t>(h ^ (h >> 32));
}

std::int32_t PositionRegistry::idOf(double x, double y) noexcept {
    const Key key{canonicalBits(x), canonicalBits(y)};
    const auto found = ids_.find(key);
    if (found != ids_.end()) return found->second;
    if (lastId_ == std::numeric_limits<std::int32_t>::max()) return -1;
    try {
        ids_.emplace(key, lastId_ + 1);
    } catch (...) {
        return -1;
    }
    return ++lastId_;
}

}  // namespace viapath
