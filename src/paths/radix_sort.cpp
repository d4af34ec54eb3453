/*
 * Sorts 64-bit keys ascending, lowest digit first, scattering them between the caller's array and
 * a buffer of at least `count` keys; short inputs are sorted in place without the scratch.
 */
#include "paths/radix_sort.h"

#include <algorithm>
#include <utility>

namespace viapath {

void radixSort(std::uint64_t* keys, std::uint64_t* buffer, std::uint32_t* histogramBase,
               std::size_t count) noexcept {
    constexpr int kPasses = kRadixPasses;
    constexpr std::size_t kBuckets = std::size_t{1} << kRadixDigitBits;
    constexpr std::uint64_t kDigit = kBuckets - 1;
    if (count < 2) return;
    // Below this a comparison sort is faster than clearing, summing and
    // scattering through six histograms (measured).
    if (count < kRadixSortFrom) {
        std::sort(keys, keys + count);
        return;
    }
    std::uint32_t* histogram[kPasses];
    for (int p = 0; p < kPasses; ++p) histogram[p] = histogramBase + p * kBuckets;
    std::fill(histogramBase, histogramBase + kPasses * kBuckets, 0u);
    // One read fills every histogram: passes only reorder keys, so the digit counts stay valid.
    for (std::size_t i = 0; i < count; ++i)
        for (int p = 0; p < kPasses; ++p) ++histogram[p][(keys[i] >> (kRadixDigitBits * p)) & kDigit];

    std::uint64_t* from = keys;
    std::uint64_t* to = buffer;
    for (int p = 0; p < kPasses; ++p) {
        std::uint32_t* h = histogram[p];
        if (h[(from[0] >> (kRadixDigitBits * p)) & kDigit] == count) continue;  // one digit for all
        std::uint32_t sum = 0;
        // Counts become start offsets: 2, 0, 3 turn into 0, 2, 2.
        for (std::size_t b = 0; b < kBuckets; ++b) {
            const std::uint32_t c = h[b];
            h[b] = sum;
            sum += c;
        }
        // Going forward keeps equal digits in their earlier order, on which the lower digits'
        // sorting depends.
        for (std::size_t i = 0; i < count; ++i) to[h[(from[i] >> (kRadixDigitBits * p)) & kDigit]++] = from[i];
        std::swap(from, to);
    }
    // After an odd number of unskipped passes the result lies in `buffer`.
    if (from != keys) std::copy(from, from + count, keys);
}

}  // namespace viapath
