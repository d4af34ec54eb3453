// The worked examples of the engine, each on a fresh Engine.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "engine/engine.h"

namespace viapath {
namespace {

// Copies the bytes with memcpy because reading a float through an integer pointer is undefined
// behaviour. Comparing the bits is also stricter than comparing floats, where 0.0 equals -0.0.
std::uint32_t bitsOf(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

TEST(EngineExamples, UnreachedDistanceHasTheBitPatternOf1e38f) {
    EXPECT_EQ(bitsOf(kUnreachedDistance), 0x7E967699u);
    EXPECT_EQ(bitsOf(VIAPATH_UNREACHED), 0x7E967699u);
    // Widened, as pv and the distance table give it: not the double 1e38.
    EXPECT_EQ(static_cast<double>(VIAPATH_UNREACHED), 9.9999996802856925e+37);
    EXPECT_LT(static_cast<double>(VIAPATH_UNREACHED), 1e38);
}

// Nodes 3 and 8 both lie at 1.0 and both reach 7 at 2.0, so pi(7, 1) shows which tie is kept: 8,
// although the links by way of 3 went in first.
TEST(EngineExamples, SearchEqualRoutesKeepTheFirstFound) {
    Engine e;
    ASSERT_TRUE(e.insLink(1, -5, 3, 1.0, 1));
    ASSERT_TRUE(e.insLink(2, 3, 7, 1.0, 1));
    ASSERT_TRUE(e.insLink(3, -5, 8, 1.0, 1));
    ASSERT_TRUE(e.insLink(4, 8, 7, 1.0, 1));
    ASSERT_TRUE(e.stp(-5));
    EXPECT_EQ(e.pi(7, 1), 8);
    EXPECT_EQ(e.pv(7, 1), 2.0);
    EXPECT_EQ(e.pi(-5, 1), -5);
    EXPECT_EQ(e.pv(-5, 1), 0.0);
}

TEST(EngineExamples, ViaWorkedExampleTrimsTheRouteLinks) {
    Engine e;
    e.insLink(1, 1, 2, 1.0, 1);
    e.insLink(2, 2, 3, 1.0, 1);
    e.insLink(3, 1, 4, 2.0, 1);
    e.insLink(4, 4, 3, 2.0, 1);
    // The shortest route is 1, 2, 3 at 2.0, and the detour over 4 costs 2.0 + 2.0 = 4.0. Node 2
    // gets no entry of its own.
    ASSERT_TRUE(e.stps(1, 3));
    EXPECT_EQ(e.pi(0, 0), 2);
    EXPECT_EQ(e.pi(0, 1), 3);
    EXPECT_EQ(e.pv(0, 1), 2.0);
    EXPECT_EQ(e.pi(0, 2), 4);
    EXPECT_EQ(e.pv(0, 2), 4.0);
    EXPECT_EQ(e.pv(0, 0), 4.0);
    // Column 0 gives a node's place in the list: 4 is second, and the start has none.
    EXPECT_EQ(e.pi(4, 0), 2);
    EXPECT_EQ(e.pi(1, 0), -1);
}

TEST(EngineExamples, ViaRoundTripListsOnlyTheNodeThatDoesNotTurnBack) {
    Engine e;
    e.insLink(1, 1, 2, 1.0, 0);
    e.insLink(2, 2, 3, 1.0, 1);
    e.insLink(3, 3, 1, 1.0, 1);
    // Node 2 would go out and back over the same two-way link, so it is left out; 3 closes the
    // loop 1, 2, 3, 1 at 3.0.
    ASSERT_TRUE(e.stps(1, 1));
    EXPECT_EQ(e.pi(0, 0), 1);
    EXPECT_EQ(e.pi(0, 1), 3);
    EXPECT_EQ(e.pv(0, 1), 3.0);
}

}  // namespace
}  // namespace viapath
