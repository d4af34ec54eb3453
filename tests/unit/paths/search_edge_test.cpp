// The single-source search at its edges: absent and isolated sources,
// zero-length links and their place in the visiting order, equal routes,
// float sums that lose a length or overflow, unusable lengths, and what a
// search leaves to later insertions and searches.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/engine.h"

namespace viapath {
namespace {

constexpr double kUnreached = static_cast<double>(kUnreachedDistance);

struct Link {
    std::int32_t a, b;
    double length;
};

// An engine with one-way links, ids 1, 2, ... in the given order.
Engine oneWay(const std::vector<Link>& links) {
    Engine e;
    std::int32_t id = 1;
    for (const Link& l : links) e.insLink(id++, l.a, l.b, l.length, 1);
    return e;
}

TEST(SearchEdge, EmptyNetworkHasNoSource) {
    Engine e;
    for (const std::int32_t s : {0, 1, -1}) EXPECT_FALSE(e.stp(s));
}

TEST(SearchEdge, AbsentSourceKeepsThePreviousResults) {
    Engine e = oneWay({{1, 2, 3.0}});
    ASSERT_TRUE(e.stp(1));
    EXPECT_FALSE(e.stp(99));
    EXPECT_EQ(e.pi(2, 1), 1);
    EXPECT_EQ(e.pv(2, 1), 3.0);
    EXPECT_EQ(e.pi(99, 1), -2);
}

TEST(SearchEdge, SourceWithoutOutgoingLinks) {
    Engine e = oneWay({{1, 2, 3.0}, {3, 2, 1.0}});
    ASSERT_TRUE(e.stp(2));
    EXPECT_EQ(e.pi(2, 1), 2);
    EXPECT_EQ(e.pv(2, 1), 0.0);
    for (const std::int32_t n : {1, 3}) {
        EXPECT_EQ(e.pi(n, 1), -1);
        EXPECT_EQ(e.pv(n, 1), kUnreached);
    }
}

TEST(SearchEdge, ZeroLengthTargetIsScannedAfterNodesOfItsDistance) {
    // From 1, node 3 (the newer link) is reached before 2, both at 1. Node 3's
    // zero-length link gives 4 the distance 1 as well: 4 goes after 2, so 2
    // is scanned first and becomes 6's predecessor, and 4 is still scanned in
    // this search (it reaches 5).
    Engine e = oneWay({{1, 2, 1.0}, {1, 3, 1.0}, {3, 4, 0.0}, {4, 6, 1.0}, {2, 6, 1.0}, {4, 5, 1.0}});
    ASSERT_TRUE(e.stp(1));
    EXPECT_EQ(e.pv(4, 1), 1.0);
    EXPECT_EQ(e.pi(4, 1), 3);
    EXPECT_EQ(e.pi(6, 1), 2);
    EXPECT_EQ(e.pv(6, 1), 2.0);
    EXPECT_EQ(e.pi(5, 1), 4);
    EXPECT_EQ(e.pv(5, 1), 2.0);
}

TEST(SearchEdge, ZeroLengthChainKeepsTheSourceDistance) {
    Engine e = oneWay({{1, 2, 0.0}, {2, 3, 0.0}, {3, 1, 0.0}, {3, 4, -0.0}});
    ASSERT_TRUE(e.stp(1));
    for (const std::int32_t n : {2, 3, 4}) EXPECT_EQ(e.pv(n, 1), 0.0) << n;
    EXPECT_EQ(e.pi(3, 1), 2);
    EXPECT_EQ(e.pi(4, 1), 3);
    EXPECT_FALSE(std::signbit(e.pv(4, 1)));
    EXPECT_EQ(e.pi(1, 1), 1);
}

TEST(SearchEdge, EqualRouteFoundLaterDoesNotReplaceTheFirst) {
    // 3 is reached from 1 directly (length 2) before the route through 2
    // (1 + 1) is seen; the equal candidate changes nothing.
    Engine e = oneWay({{1, 3, 2.0}, {1, 2, 1.0}, {2, 3, 1.0}});
    ASSERT_TRUE(e.stp(1));
    EXPECT_EQ(e.pi(3, 1), 1);
    EXPECT_EQ(e.pv(3, 1), 2.0);
}

TEST(SearchEdge, ParallelLinksGiveTheShorterLength) {
    for (const bool shorterFirst : {true, false}) {
        Engine e;
        e.insLink(1, 1, 2, shorterFirst ? 1.0 : 5.0, 1);
        e.insLink(2, 1, 2, shorterFirst ? 5.0 : 1.0, 1);
        ASSERT_TRUE(e.stp(1));
        EXPECT_EQ(e.pv(2, 1), 1.0);
        EXPECT_EQ(e.pi(2, 1), 1);
    }
}

TEST(SearchEdge, LengthLostInTheSumActsAsZero) {
    // 16777216 + 1 is 16777216 in single precision.
    Engine e = oneWay({{1, 2, 16777216.0}, {2, 3, 1.0}, {1, 4, 16777216.0}});
    ASSERT_TRUE(e.stp(1));
    EXPECT_EQ(e.pv(3, 1), 16777216.0);
    EXPECT_EQ(e.pi(3, 1), 2);
    // 1e-8 is lost beside 1.
    Engine f = oneWay({{1, 2, 1.0}, {2, 3, 1e-8}, {3, 4, 1e-8}});
    ASSERT_TRUE(f.stp(1));
    EXPECT_EQ(f.pv(4, 1), 1.0);
    EXPECT_EQ(f.pi(4, 1), 3);
}

struct UnusableCase {
    const char* why;
    std::vector<Link> links;
    std::int32_t unreached;
};

const UnusableCase kUnusable[] = {
    {"infinite length", {{1, 2, INFINITY}}, 2},
    {"length beyond the float range", {{1, 2, 1e300}}, 2},
    {"length of exactly the unreached distance", {{1, 2, kUnreachedDistance}}, 2},
    {"sum that reaches the unreached distance", {{1, 2, 5e37}, {2, 3, 5e37}}, 3},
    {"sum that overflows", {{1, 2, 3e38}, {2, 3, 3e38}}, 3},
    {"negative length", {{1, 2, -1.0}}, 2},
    {"negative infinite length", {{1, 2, -INFINITY}}, 2},
    {"NaN length", {{1, 2, NAN}}, 2},
    {"negative length after a positive one", {{1, 2, 1.0}, {2, 3, -0.5}}, 3},
};

TEST(SearchEdge, UnusableLengthsNeverGiveADistance) {
    for (const UnusableCase& c : kUnusable) {
        Engine e = oneWay(c.links);
        ASSERT_TRUE(e.stp(1)) << c.why;
        EXPECT_EQ(e.pi(c.unreached, 1), -1) << c.why;
        EXPECT_EQ(e.pv(c.unreached, 1), kUnreached) << c.why;
        EXPECT_EQ(e.pv(1, 1), 0.0) << c.why;
    }
}

TEST(SearchEdge, LargestUsableSumStaysBelowTheUnreachedDistance) {
    Engine e = oneWay({{1, 2, 5e37}, {2, 3, 4.9e37}});
    ASSERT_TRUE(e.stp(1));
    EXPECT_EQ(e.pi(3, 1), 2);
    EXPECT_EQ(e.pv(3, 1), static_cast<double>(5e37f + 4.9e37f));
}

TEST(SearchEdge, NegativeLinkDoesNotHideAnotherRoute) {
    Engine e = oneWay({{1, 2, 4.0}, {1, 2, -1.0}, {2, 3, 1.0}});
    ASSERT_TRUE(e.stp(1));
    EXPECT_EQ(e.pv(2, 1), 4.0);
    EXPECT_EQ(e.pv(3, 1), 5.0);
}

TEST(SearchEdge, SecondSearchReplacesEveryResult) {
    Engine e = oneWay({{1, 2, 1.0}, {2, 3, 1.0}, {4, 3, 7.0}});
    ASSERT_TRUE(e.stp(1));
    ASSERT_TRUE(e.stp(4));
    EXPECT_EQ(e.pi(1, 1), -1);
    EXPECT_EQ(e.pi(2, 1), -1);
    EXPECT_EQ(e.pv(2, 1), kUnreached);
    EXPECT_EQ(e.pi(3, 1), 4);
    EXPECT_EQ(e.pv(3, 1), 7.0);
    ASSERT_TRUE(e.stp(4));
    EXPECT_EQ(e.pi(3, 1), 4);
    EXPECT_EQ(e.pv(3, 1), 7.0);
}

TEST(SearchEdge, NodesAddedAfterASearchHoldNewRecordValues) {
    Engine e = oneWay({{1, 2, 1.0}});
    ASSERT_TRUE(e.stp(1));
    e.insLink(9, 2, 3, 1.0, 1);
    EXPECT_EQ(e.pi(3, 1), -1);
    EXPECT_EQ(e.pv(3, 1), 0.0);
    EXPECT_EQ(e.pi(3, -1), -1);
    EXPECT_EQ(e.pv(3, -1), 0.0);
    EXPECT_EQ(e.pi(2, 1), 1);
    EXPECT_EQ(e.pv(2, 1), 1.0);
    ASSERT_TRUE(e.stp(1));
    EXPECT_EQ(e.pi(3, 1), 2);
    EXPECT_EQ(e.pv(3, 1), 2.0);
}

TEST(SearchEdge, ForwardSearchLeavesTheReverseResults) {
    Engine e = oneWay({{1, 2, 1.0}, {2, 3, 2.0}, {3, 1, 4.0}});
    ASSERT_TRUE(e.stps(1, 3));
    EXPECT_EQ(e.pi(2, -1), 3);
    EXPECT_EQ(e.pv(2, -1), 2.0);
    EXPECT_EQ(e.pi(1, -1), 2);
    ASSERT_TRUE(e.stp(3));
    EXPECT_EQ(e.pi(1, 1), 3);
    EXPECT_EQ(e.pi(2, -1), 3);
    EXPECT_EQ(e.pv(2, -1), 2.0);
    EXPECT_EQ(e.pv(1, -1), 3.0);
    // And the via list of the last stps stays: 1, 2, 3 all have total 3.0
    // and two of them are trimmed, leaving the largest id.
    EXPECT_EQ(e.pi(0, 0), 1);
    EXPECT_EQ(e.pi(0, 1), 3);
}

}  // namespace
}  // namespace viapath
