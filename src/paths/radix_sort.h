// Stable LSD radix sort of 64-bit keys, 16 bits a pass; passes in which every
// key has the same digit are skipped. Below a few thousand keys a comparison
// sort does it faster (the same result: the keys are plain integers).
#pragma once

#include <cstdint>
#include <vector>

namespace viapath {

constexpr std::size_t kRadixHistogramSize = 4 * (std::size_t{1} << 16);

// Sorts keys[0..count) ascending, using buffer[0..count) and
// histogram[0..kRadixHistogramSize) as scratch.
void radixSort(std::uint64_t* keys, std::uint64_t* buffer, std::uint32_t* histogram,
               std::size_t count) noexcept;

}  // namespace viapath
