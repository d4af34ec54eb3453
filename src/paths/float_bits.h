// The bits of a float: for non-negative floats they order like the values,
// which lets distances serve as integer sort and heap keys.
#pragma once

#include <cstdint>
#include <cstring>

namespace viapath {

inline std::uint32_t bitsOf(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

inline float floatOf(std::uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

}  // namespace viapath
