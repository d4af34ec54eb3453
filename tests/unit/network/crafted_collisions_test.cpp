// The hash tables that take the host's keys (the position registry, the node
// id index) against keys prepared to collide: sets that shared one hash
// value under the tables' earlier, unkeyed hashes must cost about what as
// many random keys cost. The time is compared as a ratio with a generous
// bound, the best of several runs each, so a busy machine does not decide.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/engine.h"
#include "geo/coordinate_store.h"
#include "network/node_index.h"

namespace viapath {
namespace {

constexpr double kBound = 10.0;

// The best of five runs; stops early once a run is no longer above `enough`.
double bestSeconds(const std::function<void()>& work, double enough = 0.0) {
    double best = 1e300;
    for (int run = 0; run < 5 && best > enough; ++run) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

double doubleOf(std::uint64_t bits) {
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}
bool plainNumber(std::uint64_t bits) {
    return ((bits >> 52) & 0x7FF) != 0x7FF && bits != 0x8000000000000000ull;
}

struct Pair {
    double x, y;
};

// The registry's earlier hash mixed x's bits, then xor-ed y's in before the
// final mix: choosing y = c ^ mix(x) gives every pair the same hash.
std::vector<Pair> pairsSharingTheOldHash(std::size_t count) {
    std::vector<Pair> pairs;
    const std::uint64_t c = 0x3FF0000000000000ull;
    for (std::uint64_t i = 1; pairs.size() < count; ++i) {
        const double x = static_cast<double>(i);
        std::uint64_t xb;
        std::memcpy(&xb, &x, sizeof xb);
        const std::uint64_t h = xb * 0x9E3779B97F4A7C15ull;
        const std::uint64_t yb = c ^ h ^ (h >> 29);
        if (plainNumber(yb)) pairs.push_back(Pair{x, doubleOf(yb)});
    }
    return pairs;
}

std::vector<Pair> randomPairs(std::size_t count) {
    std::mt19937_64 rng(7);
    std::vector<Pair> pairs;
    while (pairs.size() < count) {
        const std::uint64_t xb = rng(), yb = rng();
        if (plainNumber(xb) && plainNumber(yb)) pairs.push_back(Pair{doubleOf(xb), doubleOf(yb)});
    }
    return pairs;
}

TEST(CraftedCollisions, PositionRegistryTakesPreparedPairsAsFastAsRandomOnes) {
    const std::size_t n = 40000;
    const auto registerAll = [](const std::vector<Pair>& pairs) {
        return [&pairs] {
            Engine e;
            for (std::size_t i = 0; i < pairs.size(); ++i)
                ASSERT_EQ(e.posToId(pairs[i].x, pairs[i].y), static_cast<std::int32_t>(i + 1));
            for (std::size_t i = 0; i < pairs.size(); ++i)
                ASSERT_EQ(e.posToId(pairs[i].x, pairs[i].y), static_cast<std::int32_t>(i + 1));
        };
    };
    const std::vector<Pair> crafted = pairsSharingTheOldHash(n), random = randomPairs(n);
    const double randomSeconds = bestSeconds(registerAll(random));
    const double craftedSeconds = bestSeconds(registerAll(crafted), kBound * randomSeconds);
    EXPECT_LE(craftedSeconds, kBound * randomSeconds)
        << "crafted " << craftedSeconds << " s, random " << randomSeconds << " s";
}

// The id index's earlier hash multiplied the id (mod 2^32) and kept the low
// bits as the slot: ids that agree in their low 17 bits shared a slot in
// every table of up to 2^17 slots.
std::vector<std::int32_t> idsSharingTheOldSlot() {
    std::vector<std::int32_t> ids;
    for (std::uint32_t high = 1; high < (1u << 15); ++high)
        ids.push_back(static_cast<std::int32_t>((high << 17) | 5u));
    return ids;
}

std::vector<std::int32_t> randomIds(std::size_t count) {
    std::mt19937 rng(11);
    std::unordered_set<std::int32_t> seen;
    std::vector<std::int32_t> ids;
    while (ids.size() < count) {
        const auto id = static_cast<std::int32_t>(rng());
        if (id > (1 << 20) && seen.insert(id).second) ids.push_back(id);
    }
    return ids;
}

TEST(CraftedCollisions, NodeIdIndexTakesPreparedIdsAsFastAsRandomOnes) {
    const auto addAll = [](const std::vector<std::int32_t>& ids) {
        return [&ids] {
            NodeIds index;
            for (std::size_t i = 0; i < ids.size(); ++i) {
                index.reserveRoom(1, ids[i], ids[i]);
                bool created = false;
                ASSERT_EQ(index.findOrAdd(ids[i], created), i);
            }
            for (std::size_t i = 0; i < ids.size(); ++i) ASSERT_EQ(index.find(ids[i]), i);
        };
    };
    const std::vector<std::int32_t> crafted = idsSharingTheOldSlot();
    const std::vector<std::int32_t> random = randomIds(crafted.size());
    const double randomSeconds = bestSeconds(addAll(random));
    const double craftedSeconds = bestSeconds(addAll(crafted), kBound * randomSeconds);
    EXPECT_LE(craftedSeconds, kBound * randomSeconds)
        << "crafted " << craftedSeconds << " s, random " << randomSeconds << " s";
}

// Ids that an unkeyed map of ids puts in one or two buckets: multiples of the
// bucket count such a map has once it holds them all.
std::vector<std::int32_t> idsSharingOneBucket(std::size_t count) {
    std::unordered_map<std::int32_t, std::uint32_t> plain;
    for (std::size_t i = 0; i < count; ++i) plain.emplace(static_cast<std::int32_t>(i), 0u);
    const auto buckets = static_cast<std::int64_t>(plain.bucket_count());
    std::vector<std::int32_t> ids;
    for (std::size_t k = 0; k < count; ++k)
        ids.push_back(static_cast<std::int32_t>((static_cast<std::int64_t>(k) -
                                                 static_cast<std::int64_t>(count) / 2) *
                                                buckets));
    return ids;
}

TEST(CraftedCollisions, CoordinateStoreSpreadsPreparedIds) {
    const std::vector<std::int32_t> ids = idsSharingOneBucket(50000);
    std::vector<double> x(ids.size()), y(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) x[i] = static_cast<double>(i), y[i] = -1.0;
    CoordinateStore store;
    ASSERT_EQ(store.set(ids.data(), x.data(), y.data(), ids.size(), 0), GeoStatus::kOk);
    // About one id a bucket for any keyed hash; 25,000 under the identity.
    EXPECT_LE(store.longestBucket(), 16u);
    for (std::size_t i = 0; i < ids.size(); i += 97) {
        double gx = 0, gy = 0;
        ASSERT_EQ(store.get(ids[i], gx, gy), GeoStatus::kOk);
        EXPECT_EQ(gx, x[i]);
    }
}

}  // namespace
}  // namespace viapath
