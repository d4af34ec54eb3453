// The via list's sort: radix passes for large lists, a comparison sort for
// small ones; either way exactly std::sort's result.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "paths/radix_sort.h"

namespace viapath {
namespace {

struct SortCase {
    const char* name;
    std::size_t count;
    std::function<std::uint64_t(std::mt19937_64&)> key;
};

TEST(RadixSort, GivesStdSortsOrder) {
    const auto anyKey = [](std::mt19937_64& r) { return r(); };
    // A via list's keys: a small range of float bits above, ids below.
    const auto viaKey = [](std::mt19937_64& r) {
        // Bit patterns of positive floats order as the floats do, so with them in the upper half
        // an integer comparison goes by float first and by id among equals.
        return (std::uint64_t{0x3F800000u + static_cast<std::uint32_t>(r() % 5000)} << 32) |
               (r() & 0xFFFFFFFFu);
    };
    // The upper 48 bits are the same in every key, so the order rests on the lowest 16;
    // highDigitOnly is the reverse, with 48 zero bits below.
    const auto lowDigitOnly = [](std::mt19937_64& r) { return 0xABCD000000000000u | (r() & 0xFFFF); };
    const auto highDigitOnly = [](std::mt19937_64& r) { return (r() & 0xFFFF) << 48; };
    // The only keys are 0, 2^40 and 2^41.
    const auto fewValues = [](std::mt19937_64& r) { return (r() % 3) << 40; };
    const SortCase cases[] = {
        {"empty", 0, anyKey},
        {"one key", 1, anyKey},
        {"two keys", 2, anyKey},
        {"just below the radix size", 5999, viaKey},
        {"at the radix size", 6000, viaKey},
        {"a large via list", 70000, viaKey},
        {"any 64-bit keys", 70000, anyKey},
        {"only the lowest digit differs", 20000, lowDigitOnly},
        {"only the highest digit differs", 20000, highDigitOnly},
        {"many equal keys", 20000, fewValues},
    };
    // One histogram serves all the cases and is not cleared between them, so counts left by an
    // earlier sort must not disturb a later one.
    std::vector<std::uint32_t> histogram(kRadixHistogramSize);
    for (const SortCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937_64 rng(c.count);
        std::vector<std::uint64_t> keys(c.count);
        for (std::uint64_t& k : keys) k = c.key(rng);
        std::vector<std::uint64_t> expected = keys;
        std::sort(expected.begin(), expected.end());
        std::vector<std::uint64_t> buffer(c.count);
        // The result must end up in keys, not in the equally long buffer. Equal keys cannot be
        // told apart, so comparing whole vectors asks for no stability.
        radixSort(keys.data(), buffer.data(), histogram.data(), keys.size());
        EXPECT_EQ(keys, expected);
    }
}

}  // namespace
}  // namespace viapath
