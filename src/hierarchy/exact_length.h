// Exact sums of float32 lengths: every non-negative float is an integer
// multiple of 2^e for the smallest exponent e among a network's lengths, so
// with that unit the lengths become 64-bit integers whose sums are exact.
#pragma once

#include <cmath>
#include <cstdint>

namespace viapath {

using ExactLength = std::uint64_t;
constexpr ExactLength kNoExactLength = ~ExactLength{0};

class LengthScale {
public:
    // The unit for a set of lengths: call widen() for each, then unit() holds
    // the largest power of two dividing all of them (2^0 when all are zero).
    void widen(float length) {
        if (!(length > 0.0f)) return;
        int exponent = 0;
        const double fraction = std::frexp(static_cast<double>(length), &exponent);
        // length = mantissa * 2^(exponent - 24), mantissa a 24-bit integer.
        std::uint32_t mantissa = static_cast<std::uint32_t>(std::ldexp(fraction, 24));
        int low = exponent - 24;
        while ((mantissa & 1u) == 0u) {
            mantissa >>= 1;
            ++low;
        }
        if (!any_ || low < exponent_) exponent_ = low;
        any_ = true;
    }
    int exponent() const { return any_ ? exponent_ : 0; }
    void setExponent(int exponent) {
        exponent_ = exponent;
        any_ = true;
    }

    // The length in units of 2^exponent(): exact for every length widen() saw.
    // Lengths of 2^64 units and more give kNoExactLength.
    ExactLength toExact(float length) const {
        const double units = std::ldexp(static_cast<double>(length), -exponent());
        return units < 0x1p64 ? static_cast<ExactLength>(units) : kNoExactLength;
    }
    // Rounded to the nearest double only beyond 53 significant bits.
    double toDouble(ExactLength units) const {
        return std::ldexp(static_cast<double>(units), exponent());
    }

private:
    int exponent_ = 0;
    bool any_ = false;
};

}  // namespace viapath
