// Little-endian field access for the library's binary files, written with
// shifts so that the byte order of the host never matters.
#pragma once

#include <cstdint>
#include <cstring>

namespace viapath {

// Each byte is widened before its shift: as a plain int, a top byte of 0x80 or more would be
// shifted into the sign bit. The bytes 78 56 34 12 give 0x12345678. `p` needs four readable bytes
// but no alignment.
inline std::uint32_t loadLE32(const unsigned char* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

inline std::uint64_t loadLE64(const unsigned char* p) {
    return std::uint64_t{loadLE32(p)} | std::uint64_t{loadLE32(p + 4)} << 32;
}

// Copies the bit pattern rather than converting the number, so the bytes FF FF FF FF give -1.
inline std::int32_t loadLEInt32(const unsigned char* p) {
    const std::uint32_t u = loadLE32(p);
    std::int32_t v;
    std::memcpy(&v, &u, sizeof v);
    return v;
}

inline double loadLEDouble(const unsigned char* p) {
    const std::uint64_t u = loadLE64(p);
    double v;
    std::memcpy(&v, &u, sizeof v);
    return v;
}

inline void storeLE32(unsigned char* p, std::uint32_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

// The low word goes first, as loadLE64 expects; eight bytes at `p` must be writable.
inline void storeLE64(unsigned char* p, std::uint64_t v) {
    storeLE32(p, static_cast<std::uint32_t>(v));
    storeLE32(p + 4, static_cast<std::uint32_t>(v >> 32));
}

inline void storeLEInt32(unsigned char* p, std::int32_t v) {
    std::uint32_t u;
    std::memcpy(&u, &v, sizeof u);
    storeLE32(p, u);
}

// Stores the bits of `v` unrounded, so loadLEDouble gets the same pattern back.
inline void storeLEDouble(unsigned char* p, double v) {
    std::uint64_t u;
    std::memcpy(&u, &v, sizeof u);
    storeLE64(p, u);
}

}  // namespace viapath
