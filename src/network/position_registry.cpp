#include "network/position_registry.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "base/keyed_hash.h"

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
    // Keyed: the pairs come from the host, and pairs prepared to share one
    // hash would make every registration walk all of them.
    return static_cast<std::size_t>(keyedHash(k.x, k.y, key));
}

PositionRegistry::PositionRegistry(std::int32_t lastId)
    : ids_(0, KeyHash{processHashKey()}), lastId_(lastId) {}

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
