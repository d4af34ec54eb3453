// Turns fuzz input bytes into call arguments. Small selector bytes pick from
// tables of telling values (a few node ids that make links meet, the lengths
// at the edges of float), larger ones read raw values, so that both dense
// little networks and arbitrary 32-bit and double values get exercised.
// Past the end of the input every read yields zero.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

namespace viapath::fuzz {

class ByteReader {
public:
    ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool done() const { return at_ >= size_; }

    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }

    std::uint32_t raw32() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= std::uint32_t{byte()} << (8 * i);
        return v;
    }

    std::int32_t rawInt() {
        const std::uint32_t u = raw32();
        std::int32_t v;
        std::memcpy(&v, &u, sizeof v);
        return v;
    }

    double rawDouble() {
        const std::uint64_t u = std::uint64_t{raw32()} | std::uint64_t{raw32()} << 32;
        double v;
        std::memcpy(&v, &u, sizeof v);
        return v;
    }

    // Mostly one of a dozen ids (0 and negatives included), sometimes any.
    std::int32_t nodeId() {
        static constexpr std::int32_t kIds[] = {1, 2, 3, 4, 5, 6, 7, 8, 0, -1, -5, 9,
                                                10, 11, std::numeric_limits<std::int32_t>::max(),
                                                std::numeric_limits<std::int32_t>::min()};
        const std::uint8_t s = byte();
        return s < 0xF0 ? kIds[s % 16] : rawInt();
    }

    std::int32_t linkId() {
        const std::uint8_t s = byte();
        return s < 0xC0 ? static_cast<std::int32_t>(s) - 1 : rawInt();
    }

    // Small whole lengths (ties, zero), float-edge values, or any double.
    double length() {
        static const double kLengths[] = {
            0.0, -0.0, 0.1, 1e-45, 16777217.0, 1e38, 3.4028235e38, 3.5e38, 1e300,
            std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
            std::numeric_limits<double>::quiet_NaN(), -1.0, -1e-30, 0.5, 1e-7};
        const std::uint8_t s = byte();
        if (s < 0x80) return s % 8;
        if (s < 0xF0) return kLengths[s % 16];
        return rawDouble();
    }

    // 1, -1, 0 mostly; now and then any value, which must be refused.
    std::int32_t direction() {
        const std::uint8_t s = byte();
        if (s < 0xF0) return static_cast<std::int32_t>(s % 3) - 1;
        return s == 0xFF ? rawInt() : static_cast<std::int32_t>(s % 4) + 2;
    }

    std::int32_t mode() {
        const std::uint8_t s = byte();
        if (s < 0xF0) return static_cast<std::int32_t>(s % 5) - 2;  // -2 .. 2
        return s == 0xFF ? rawInt() : static_cast<std::int32_t>(s % 16);
    }

    double coordinate() {
        static const double kCoords[] = {0.0, -0.0, 1.0, 2.5, -7.0,
                                         std::numeric_limits<double>::quiet_NaN(),
                                         -std::numeric_limits<double>::quiet_NaN(),
                                         std::numeric_limits<double>::infinity()};
        const std::uint8_t s = byte();
        return s < 0xE0 ? kCoords[s % 8] : rawDouble();
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

}  // namespace viapath::fuzz
