// pi and pv: reserved answers, the list forms of node id 0, and the double
// sum of mode 0.
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/engine.h"

namespace viapath {
namespace {

constexpr double kUnreached = static_cast<double>(kUnreachedDistance);

// 1 -> 2 -> 3 (lengths 1, 2) and 1 -> 4 -> 3 (2, 2), a node 0 that 2 leads
// to, and a link 9 -> 10 apart from the rest; ranked from 1 to 3.
Engine ranked() {
    Engine e;
    e.insLink(1, 1, 2, 1.0, 1);
    e.insLink(2, 2, 3, 2.0, 1);
    e.insLink(3, 1, 4, 2.0, 1);
    e.insLink(4, 4, 3, 2.0, 1);
    e.insLink(5, 2, 0, 1.0, 1);
    e.insLink(6, 9, 10, 1.0, 1);
    EXPECT_TRUE(e.stps(1, 3));
    return e;
}

struct Query {
    std::int32_t nodeId, mode;
    std::int32_t pi;
    double pv;
};

// Before the trim the list is (3, 1) (3, 2) (3, 3) (4, 4); the route
// 1-2-3 has two links, so (3, 3) (4, 4) remain.
const Query kRankedQueries[] = {
    {1, 1, 1, 0.0},          {3, 1, 2, 3.0},         {3, -1, 3, 0.0},
    {1, -1, 2, 3.0},         {4, 0, 2, 4.0},         {3, 0, 1, 3.0},
    {1, 0, -1, 3.0},         {2, 0, -1, 3.0},        {9, 1, -1, kUnreached},
    {9, -1, -1, kUnreached}, {9, 0, -1, 2 * kUnreached},
    {4, 2, -2, -1.0},        {4, -5, -2, -1.0},      {4, -2, -2, -1.0},
    {77, 1, -2, -1.0},       {77, -1, -2, -1.0},     {77, 0, -2, -1.0},
    {77, 2, -2, -1.0},       {0, 0, 2, 4.0},         {0, 1, 3, 3.0},
    {0, 2, 4, 4.0},          {0, 3, -1, -1.0},       {0, 1000, -1, -1.0},
    {0, -1, -2, -1.0},       {0, -2147483647 - 1, -2, -1.0},
};

TEST(ResultQueries, AnswerEveryFormAfterARanking) {
    const Engine e = ranked();
    for (const Query& q : kRankedQueries) {
        EXPECT_EQ(e.pi(q.nodeId, q.mode), q.pi) << "pi(" << q.nodeId << ", " << q.mode << ")";
        EXPECT_EQ(e.pv(q.nodeId, q.mode), q.pv) << "pv(" << q.nodeId << ", " << q.mode << ")";
    }
}

TEST(ResultQueries, NodeZeroIsNeverAskedAbout) {
    const Engine e = ranked();
    // Node 0 exists (reached from 2), but id 0 always selects the list.
    EXPECT_EQ(e.pi(0, 1), 3);
    EXPECT_EQ(e.pi(0, -1), -2);
    EXPECT_EQ(e.pv(0, -1), -1.0);
}

TEST(ResultQueries, PositionAndNodeOfAnEntryAgree) {
    const Engine e = ranked();
    for (std::int32_t p = 1; p <= e.pi(0, 0); ++p) EXPECT_EQ(e.pi(e.pi(0, p), 0), p);
}

TEST(ResultQueries, FreshEngine) {
    Engine e;
    EXPECT_EQ(e.pi(0, 0), 0);
    EXPECT_EQ(e.pi(0, 1), -1);
    EXPECT_EQ(e.pv(0, 0), -1.0);
    EXPECT_EQ(e.pv(0, 1), -1.0);
    EXPECT_EQ(e.pv(0, 2), -1.0);
    EXPECT_EQ(e.pi(5, 1), -2);
    EXPECT_EQ(e.pv(5, 0), -1.0);
    EXPECT_EQ(e.linkId(1, 2, 1), -1);
    // Nodes before any search: no predecessor, distance 0.
    e.insLink(1, 5, 6, 2.0, 0);
    for (const std::int32_t mode : {1, -1}) {
        EXPECT_EQ(e.pi(5, mode), -1);
        EXPECT_EQ(e.pv(5, mode), 0.0);
    }
    EXPECT_EQ(e.pv(5, 0), 0.0);
    EXPECT_EQ(e.pi(5, 0), -1);
}

TEST(ResultQueries, SingleEntryListAnswersItsTotalEverywhere) {
    Engine e;
    e.insLink(1, 9, 2, 3.0, 1);
    ASSERT_TRUE(e.stps(9, 2));
    ASSERT_EQ(e.pi(0, 0), 1);
    EXPECT_EQ(e.pi(0, 1), 9);
    EXPECT_EQ(e.pv(0, 1), 3.0);
    EXPECT_EQ(e.pv(0, 0), 3.0);
    EXPECT_EQ(e.pi(0, 2), -1);
    EXPECT_EQ(e.pv(0, 2), -1.0);
}

TEST(ResultQueries, ModeZeroSumIsNotNarrowedToFloat) {
    // 1 + 2^-24 rounds to 1 in float: the list keys hold float sums, while
    // pv(n, 0) adds the two distances in double.
    Engine e;
    e.insLink(1, 1, 2, 1.0, 1);
    e.insLink(2, 2, 3, 0x1p-24, 1);
    e.insLink(3, 1, 4, 4.0, 1);
    e.insLink(4, 4, 3, 4.0, 1);
    ASSERT_TRUE(e.stps(1, 3));
    EXPECT_EQ(e.pv(2, 1), 1.0);
    EXPECT_EQ(e.pv(2, -1), 0x1p-24);
    EXPECT_EQ(e.pv(2, 0), 1.0 + 0x1p-24);
    // Ranked: (1, 1) (1, 2) (1, 3) (8, 4); two links trimmed.
    ASSERT_EQ(e.pi(0, 0), 2);
    EXPECT_EQ(e.pi(0, 1), 3);
    EXPECT_EQ(e.pv(0, 1), 1.0);
    EXPECT_EQ(e.pv(3, 0), 1.0);
    EXPECT_EQ(e.pv(1, 0), 1.0);
}

TEST(ResultQueries, StaleListAfterInsertions) {
    Engine e = ranked();
    e.insLink(7, 1, 3, 0.5, 1);
    EXPECT_EQ(e.pi(0, 0), 2);
    EXPECT_EQ(e.pi(0, 1), 3);
    EXPECT_EQ(e.pi(3, 1), 2);
    EXPECT_EQ(e.pv(3, 1), 3.0);
}

}  // namespace
}  // namespace viapath
