#include "paths/radix_sort.h"

#include <algorithm>
#include <utility>

namespace viapath {

void radixSort(std::uint64_t* keys, std::uint64_t* buffer, std::uint32_t* histogramBase,
               std::size_t count) noexcept {
    constexpr int kPasses = 4;
    constexpr std::size_t kBuckets = 1u << 16;
    if (count < 2) return;
    // Clearing and summing four 64 Ki histograms costs about 0.2 ms, as much
    // as sorting 6,000 keys by comparison (measured).
    if (count < 6000) {
        std::sort(keys, keys + count);
        return;
    }
    std::uint32_t* histogram[kPasses];
    for (int p = 0; p < kPasses; ++p) histogram[p] = histogramBase + p * kBuckets;
    std::fill(histogramBase, histogramBase + kPasses * kBuckets, 0u);
    for (std::size_t i = 0; i < count; ++i)
        for (int p = 0; p < kPasses; ++p) ++histogram[p][(keys[i] >> (16 * p)) & 0xFFFF];

    std::uint64_t* from = keys;
    std::uint64_t* to = buffer;
    for (int p = 0; p < kPasses; ++p) {
        std::uint32_t* h = histogram[p];
        if (h[(from[0] >> (16 * p)) & 0xFFFF] == count) continue;  // one digit for all
        std::uint32_t sum = 0;
        for (std::size_t b = 0; b < kBuckets; ++b) {
            const std::uint32_t c = h[b];
            h[b] = sum;
            sum += c;
        }
        for (std::size_t i = 0; i < count; ++i) to[h[(from[i] >> (16 * p)) & 0xFFFF]++] = from[i];
        std::swap(from, to);
    }
    if (from != keys) std::copy(from, from + count, keys);
}

}  // namespace viapath
