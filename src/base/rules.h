// The rules of the network that more than one part of the system applies:
// the library, its command-line tool, the tests, the fuzz models and the
// benchmarks all read them from here, so that they cannot drift apart.
#pragma once

#include <cmath>
#include <cstdint>

#include "viapath.h"

namespace viapath {

// The distance of every node that a search did not reach; the header gives
// hosts the same value.
constexpr float kUnreachedDistance = VIAPATH_UNREACHED;

// The travel directions a link may have.
inline bool validDirection(std::int32_t direction) {
    return direction == VIAPATH_FORWARD || direction == VIAPATH_BACKWARD ||
           direction == VIAPATH_BOTH_WAYS;
}

// The float stored for a length: the nearest one, an infinity of the same
// sign beyond the float range, NaN for NaN.
inline float storedLength(double length) {
    if (std::isnan(length)) return static_cast<float>(length);
    // Half an ulp above the largest float rounds to infinity; converting such
    // a double directly would be undefined behaviour.
    constexpr double kOverflow = 0x1.ffffffp127;
    if (length >= kOverflow) return INFINITY;
    if (length <= -kOverflow) return -INFINITY;
    return static_cast<float>(length);
}

// A stored length that a search can ever take: negative and NaN lengths are
// never used, and an infinite one could never improve a distance.
inline bool usableLength(float stored) { return stored >= 0.0f && stored <= 3.4028235e38f; }

// An arc that a search can ever take: a usable length, and not a self-loop
// (which always leads to a settled node). Leaving the others out changes no
// result.
template <class Node>
bool usableArc(Node from, Node to, float stored) {
    return from != to && usableLength(stored);
}

}  // namespace viapath
