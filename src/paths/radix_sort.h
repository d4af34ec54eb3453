// Stable LSD radix sort of 64-bit keys, 16 bits a pass; passes in which every
// key has the same digit are skipped.
#pragma once

#include <cstdint>
#include <vector>

namespace viapath {

// Sorts keys[0..count) ascending, using buffer[0..count) as scratch.
void radixSort(std::uint64_t* keys, std::uint64_t* buffer, std::size_t count) noexcept;

}  // namespace viapath
