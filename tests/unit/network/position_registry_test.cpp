// PosToID: ids 1, 2, ... in order of first appearance, exact comparison with
// -0.0 == 0.0, every NaN one value, and the end of the id range.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/engine.h"

namespace viapath {
namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

struct Call {
    double x, y;
    std::int32_t expected;
};

struct RegistryCase {
    const char* name;
    std::vector<Call> calls;
};

const double kOneUlpAbove1 = 0x1.0000000000001p0;
const double kNaN = std::nan("");
// Negated and given a payload, because NaNs can differ in their bits while == finds each unequal
// even to itself; neither comparison alone would yield the one id expected. kCases copies these
// constants when it is initialized, so they must stay defined above it.
const double kOtherNaN = -std::nan("0x123");

const RegistryCase kCases[] = {
    {"repeats keep their id", {{1.0, 2.0, 1}, {1.0, 2.0, 1}, {3.0, 4.0, 2}, {1.0, 2.0, 1}, {3.0, 4.0, 2}}},
    {"order of the coordinates matters", {{1.0, 2.0, 1}, {2.0, 1.0, 2}}},
    {"negative zero is zero", {{0.0, 5.0, 1}, {-0.0, 5.0, 1}, {5.0, -0.0, 2}, {5.0, 0.0, 2}}},
    {"the last bit counts", {{1.0, 1.0, 1}, {kOneUlpAbove1, 1.0, 2}, {1.0, kOneUlpAbove1, 3}, {1.0, 1.0, 1}}},
    {"every NaN is the same value",
     {{kNaN, 1.0, 1}, {kOtherNaN, 1.0, 1}, {1.0, kNaN, 2}, {1.0, kOtherNaN, 2}, {kNaN, kNaN, 3},
      {kOtherNaN, -kNaN, 3}}},
    {"NaN is not a number it could be mistaken for",
     {{kNaN, 0.0, 1}, {INFINITY, 0.0, 2}, {-INFINITY, 0.0, 3}, {0.0, 0.0, 4}, {kNaN, 0.0, 1}}},
    {"extremes", {{std::numeric_limits<double>::denorm_min(), 0.0, 1}, {0.0, 0.0, 2}, {-std::numeric_limits<double>::denorm_min(), 0.0, 3}}},
};

TEST(PositionRegistry, HandsOutIdsInOrderOfFirstAppearance) {
    for (const RegistryCase& c : kCases) {
        // Ids count from 1 in each engine, so a case's expected ids hold only with an engine of
        // its own.
        Engine e;
        for (const Call& call : c.calls)
            EXPECT_EQ(e.posToId(call.x, call.y), call.expected)
                << c.name << ": (" << call.x << ", " << call.y << ")";
    }
}

TEST(PositionRegistry, IsIndependentOfTheNetwork) {
    Engine e;
    EXPECT_EQ(e.posToId(1.0, 1.0), 1);
    e.insLink(1, 1, 2, 1.0, 0);
    e.stps(1, 2);
    e.stp(2);
    EXPECT_EQ(e.posToId(2.0, 2.0), 2);
    EXPECT_EQ(e.posToId(1.0, 1.0), 1);
    // Registering (2, 2) must leave the network alone too: the via list from stps and the link
    // still answer.
    EXPECT_EQ(e.pi(0, 0), 1);
    EXPECT_EQ(e.linkId(1, 2, 1), 1);
}

TEST(PositionRegistry, ManyPairsGetTheirRank) {
    Engine e;
    // Round 0 registers the pairs and rounds 1 and 2 must find them again: i = 4 gives (1.0, -4)
    // and id 5 each time, so the last id stays 500.
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < 500; ++i) ASSERT_EQ(e.posToId(i * 0.25, -i), i + 1) << i;
    EXPECT_EQ(e.positions().lastId(), 500);
}

TEST(PositionRegistry, EndOfTheIdRange) {
    Engine e;
    // The argument is the last id counted as handed out, so kMax - 2 leaves two ids to give.
    e.positions() = PositionRegistry(kMax - 2);
    EXPECT_EQ(e.posToId(1.0, 1.0), kMax - 1);
    EXPECT_EQ(e.posToId(2.0, 2.0), kMax);
    // Every id handed out: a new pair gets -1 and is not registered ...
    EXPECT_EQ(e.posToId(3.0, 3.0), -1);
    // Asked twice, since a pair stored by the first refusal would show up here or in the size.
    EXPECT_EQ(e.posToId(3.0, 3.0), -1);
    EXPECT_EQ(e.positions().size(), 2u);
    // ... while known pairs keep answering.
    EXPECT_EQ(e.posToId(1.0, 1.0), kMax - 1);
    EXPECT_EQ(e.posToId(2.0, 2.0), kMax);
}

TEST(PositionRegistry, EndOfTheIdRangeWithNothingRegistered) {
    Engine e;
    e.positions() = PositionRegistry(kMax);
    EXPECT_EQ(e.posToId(0.0, 0.0), -1);
    EXPECT_EQ(e.positions().size(), 0u);
    // The counter must stay at kMax: one more step would overflow a signed 32-bit id.
    EXPECT_EQ(e.positions().lastId(), kMax);
}

}  // namespace
}  // namespace viapath
