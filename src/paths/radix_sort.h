// Stable LSD radix sort of 64-bit keys, 11 bits a pass (a pass's 2,048 write
// positions stay in the first cache levels, where 65,536 did not); passes in which every
// key has the same digit are skipped. Below a few thousand keys a comparison
// sort does it faster (the same result: the keys are plain integers).
#pragma once

#include <cstdint>
#include <vector>

namespace viapath {

constexpr int kRadixDigitBits = 11;
constexpr int kRadixPasses = (64 + kRadixDigitBits - 1) / kRadixDigitBits;
constexpr std::size_t kRadixHistogramSize = kRadixPasses * (std::size_t{1} << kRadixDigitBits);
// Fewer keys than this are sorted by comparison.
constexpr std::size_t kRadixSortFrom = 6000;

// Sorts keys[0..count) ascending, using buffer[0..count) and
// histogram[0..kRadixHistogramSize) as scratch.
void radixSort(std::uint64_t* keys, std::uint64_t* buffer, std::uint32_t* histogram,
               std::size_t count) noexcept;

}  // namespace viapath
