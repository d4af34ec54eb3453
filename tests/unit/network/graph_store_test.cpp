// Link storage: the float kept for each length, LinkID over newest-first
// lists, node creation, and the signed id order of traversals.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "unit/support/network_dump.h"
#include "unit/support/reference_model.h"

namespace viapath {
namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// The lengths of node `from`'s entries in one graph, newest first.
std::vector<float> storedLengths(const Engine& e, const LinkStore& g, std::int32_t from) {
    std::vector<float> out;
    const NodeIndex v = e.network().nodes().find(from);
    if (v == kNoNode) return out;
    for (const ListEntry& entry : linkEntries(g, v)) out.push_back(entry.length);
    return out;
}

struct StoredLengthCase {
    double given;
    std::uint32_t expectedBits;
};

// Expected bit patterns worked out by hand from the IEEE single format.
const StoredLengthCase kStoredLengths[] = {
    {0.1, 0x3DCCCCCDu},                    // nearest float, 0.100000001490116...
    {16777217.0, 0x4B800000u},             // halfway: ties to even, 16777216
    {16777219.0, 0x4B800002u},             // halfway: ties to even, 16777220
    {1e38, 0x7E967699u},                   // the distance of unreached nodes
    {1e300, 0x7F800000u},                  // beyond the range: +infinity
    {-1e300, 0xFF800000u},                 // beyond the range: -infinity
    {INFINITY, 0x7F800000u},
    {-INFINITY, 0xFF800000u},
    {0x1.fffffe0000000p127, 0x7F7FFFFFu},  // the largest float
    {0x1.fffffefffffffp127, 0x7F7FFFFFu},  // just below halfway to 2^128
    {0x1.ffffffp127, 0x7F800000u},         // halfway to 2^128 rounds to infinity
    {0.0, 0x00000000u},
    {-0.0, 0x80000000u},
    {-1.0, 0xBF800000u},
    {0x1p-126, 0x00800000u},               // smallest normal
    {0x1p-149, 0x00000001u},               // smallest denormal
    {0x1.8p-149, 0x00000002u},             // halfway between 1 and 2 units: even
    {0x1p-150, 0x00000000u},               // halfway between 0 and 1 unit: even
    {0x1.0000000000001p-150, 0x00000001u}, // just above that halfway
    {1e-300, 0x00000000u},
};

TEST(GraphStoreStoredLength, IsTheNearestFloatInEveryEntryOfBothGraphs) {
    for (const StoredLengthCase& c : kStoredLengths) {
        Engine e;
        ASSERT_TRUE(e.insLink(1, 1, 2, c.given, 0));
        const Network& net = e.network();
        for (const LinkStore* g : {&net.forward(), &net.reverse()})
            for (const std::int32_t from : {1, 2}) {
                const std::vector<float> lengths = storedLengths(e, *g, from);
                ASSERT_EQ(lengths.size(), 1u);
                EXPECT_EQ(bitsOf(lengths[0]), c.expectedBits) << "length " << c.given;
            }
    }
}

TEST(GraphStoreStoredLength, ReferenceModelStoresTheSameFloats) {
    for (const StoredLengthCase& c : kStoredLengths) {
        reference::Engine model;
        ASSERT_TRUE(model.insLink(1, 1, 2, c.given, 1));
        EXPECT_EQ(bitsOf(model.forwardGraph().records.at(1).firstLink->length), c.expectedBits)
            << "length " << c.given;
    }
}

TEST(GraphStoreStoredLength, NaNIsStoredAsNaN) {
    Engine e;
    ASSERT_TRUE(e.insLink(1, 1, 2, std::nan(""), 1));
    const std::vector<float> lengths = storedLengths(e, e.network().forward(), 1);
    ASSERT_EQ(lengths.size(), 1u);
    EXPECT_TRUE(std::isnan(lengths[0]));
    EXPECT_EQ(e.linkId(1, 2, 1), 1);
}

TEST(GraphStoreStoredLength, SearchSumsTheStoredFloats) {
    // 0.1 is summed as the float 0.1f, not as the double 0.1.
    Engine e;
    e.insLink(1, 1, 2, 0.1, 1);
    e.insLink(2, 2, 3, 0.2, 1);
    ASSERT_TRUE(e.stp(1));
    EXPECT_EQ(e.pv(2, 1), static_cast<double>(0.1f));
    EXPECT_EQ(e.pv(3, 1), static_cast<double>(0.1f + 0.2f));
}

TEST(GraphStoreInsLink, RejectsEveryOtherDirectionWithoutCreatingNodes) {
    for (const std::int32_t direction : {2, -2, 3, 100, kMin, kMax}) {
        Engine e;
        EXPECT_FALSE(e.insLink(7, 1, 2, 3.0, direction)) << direction;
        EXPECT_EQ(e.network().nodes().size(), 0u);
        EXPECT_EQ(e.pi(1, 1), -2);
        EXPECT_EQ(e.pi(2, -1), -2);
        EXPECT_FALSE(e.stp(1));
    }
}

// One row: after the inserts, LinkID(a, b, direction) answers `expected`.
struct LinkIdCase {
    std::int32_t a, b, direction, expected;
};
struct Insert {
    std::int32_t linkId, a, b;
    double length;
    std::int32_t direction;
};
struct LinkIdTable {
    const char* name;
    std::vector<Insert> inserts;
    std::vector<LinkIdCase> cases;
};

const LinkIdTable kLinkIdTables[] = {
    {"one way",
     {{7, 1, 2, 3.0, 1}},
     {{1, 2, 1, 7}, {2, 1, 1, -1}, {2, 1, -1, 7}, {1, 2, -1, -1}, {1, 2, 0, -1}, {1, 2, 2, -1}}},
    {"one way, backward", {{7, 1, 2, 3.0, -1}}, {{2, 1, 1, 7}, {1, 2, 1, -1}, {1, 2, -1, 7}, {2, 1, -1, -1}}},
    {"both ways",
     {{5, 1, 2, 1.0, 0}},
     {{1, 2, 1, 5}, {2, 1, 1, 5}, {1, 2, -1, 5}, {2, 1, -1, 5}, {1, 2, 0, -1}}},
    {"parallel: the newest wins",
     {{7, 1, 2, 3.0, 1}, {8, 1, 2, 4.0, 1}},
     {{1, 2, 1, 8}, {2, 1, -1, 8}, {2, 1, 1, -1}}},
    {"mixed directions in one list",
     {{7, 1, 2, 3.0, 1}, {8, 2, 1, 4.0, -1}, {9, 2, 1, 1.0, 1}},
     {{1, 2, 1, 8}, {2, 1, 1, 9}, {2, 1, -1, 8}, {1, 2, -1, 9}}},
    {"self-loop", {{9, 4, 4, 1.0, 0}}, {{4, 4, 1, 9}, {4, 4, -1, 9}}},
    {"absent nodes", {{7, 1, 2, 3.0, 1}}, {{99, 1, 1, -1}, {1, 99, 1, -1}, {99, 99, -1, -1}}},
    {"ids are not unique", {{3, 1, 2, 1.0, 1}, {3, 2, 5, 1.0, 1}}, {{1, 2, 1, 3}, {2, 5, 1, 3}, {5, 2, -1, 3}}},
    {"extreme ids",
     {{kMin, kMin, kMax, 1.0, 1}, {kMax, 0, kMin, 1.0, 0}},
     {{kMin, kMax, 1, kMin}, {kMax, kMin, -1, kMin}, {0, kMin, 1, kMax}, {kMin, 0, 1, kMax}, {kMax, kMin, 1, -1}}},
};

TEST(GraphStoreLinkId, AnswersTheNewestMatchingEntry) {
    for (const LinkIdTable& t : kLinkIdTables) {
        Engine e;
        for (const Insert& i : t.inserts) ASSERT_TRUE(e.insLink(i.linkId, i.a, i.b, i.length, i.direction));
        for (const LinkIdCase& c : t.cases)
            EXPECT_EQ(e.linkId(c.a, c.b, c.direction), c.expected)
                << t.name << ": LinkID(" << c.a << ", " << c.b << ", " << c.direction << ")";
    }
}

TEST(GraphStoreLinkId, NeverCreatesANode) {
    Engine e;
    e.insLink(7, 1, 2, 3.0, 1);
    EXPECT_EQ(e.linkId(99, 1, 1), -1);
    EXPECT_EQ(e.linkId(1, 99, 1), -1);
    EXPECT_EQ(e.network().nodes().size(), 2u);
    EXPECT_FALSE(e.stp(99));
    EXPECT_EQ(e.pi(99, 1), -2);
}

TEST(GraphStoreInsLink, TwoWaySelfLoopGivesTwoEntriesInEachGraph) {
    Engine e;
    ASSERT_TRUE(e.insLink(9, 4, 4, 1.0, 0));
    EXPECT_EQ(storedLengths(e, e.network().forward(), 4).size(), 2u);
    EXPECT_EQ(storedLengths(e, e.network().reverse(), 4).size(), 2u);
    ASSERT_TRUE(e.stp(4));
    EXPECT_EQ(e.pi(4, 1), 4);
    EXPECT_EQ(e.pv(4, 1), 0.0);
}

TEST(GraphStoreInsLink, OneWayLinkCreatesBothNodesInBothGraphs) {
    Engine e;
    ASSERT_TRUE(e.insLink(7, 1, 2, 3.0, 1));
    EXPECT_EQ(storedLengths(e, e.network().forward(), 1).size(), 1u);
    EXPECT_EQ(storedLengths(e, e.network().forward(), 2).size(), 0u);
    EXPECT_EQ(storedLengths(e, e.network().reverse(), 2).size(), 1u);
    EXPECT_EQ(storedLengths(e, e.network().reverse(), 1).size(), 0u);
    // Both nodes answer in both graphs (no search yet: no predecessor).
    for (const std::int32_t n : {1, 2})
        for (const std::int32_t mode : {1, -1}) {
            EXPECT_EQ(e.pi(n, mode), -1);
            EXPECT_EQ(e.pv(n, mode), 0.0);
        }
}

// Nodes with equal totals are listed in ascending signed id order, which is
// the order of the walk over both graphs; the insertion order must not show.
// While every link is two-way the reverse graph reads the forward graph's
// lists; a moved engine must read its own, not those of the engine it left.
TEST(GraphStoreInsLink, AMovedEngineReadsItsOwnReverseLinks) {
    const auto build = [](Engine& e, bool oneWayToo) {
        e.insLink(1, 1, 2, 1.0, 0);
        e.insLink(2, 2, 3, 2.0, 0);
        e.insLink(3, 3, 1, 4.0, oneWayToo ? 1 : 0);
    };
    for (const bool oneWayToo : {false, true}) {
        SCOPED_TRACE(oneWayToo ? "with a one-way link" : "two-way links only");
        Engine expected;
        build(expected, oneWayToo);
        ASSERT_TRUE(expected.stps(1, 3));

        auto source = std::make_unique<Engine>();
        build(*source, oneWayToo);
        Engine moved(std::move(*source));
        source.reset();  // its graphs are gone
        Engine assigned;
        assigned.insLink(9, 8, 9, 1.0, 1);
        assigned = std::move(moved);
        ASSERT_TRUE(assigned.stps(1, 3));
        for (std::int32_t a = 1; a <= 3; ++a)
            for (std::int32_t b = 1; b <= 3; ++b)
                EXPECT_EQ(assigned.linkId(a, b, -1), expected.linkId(a, b, -1)) << a << "," << b;
        for (std::int32_t k = 0; k <= 3; ++k) EXPECT_EQ(assigned.pi(0, k), expected.pi(0, k)) << k;
        for (std::int32_t v = 1; v <= 3; ++v)
            EXPECT_EQ(assigned.pv(v, -1), expected.pv(v, -1)) << v;
    }
}

TEST(GraphStoreNodeOrder, ViaListVisitsIdsInSignedOrder) {
    const std::vector<std::vector<std::int32_t>> cycles = {
        {100, 3, 0, -5}, {100, -5, 3, 0}, {100, 0, -5, 3}};
    for (const auto& cycle : cycles) {
        Engine e;
        // A one-way cycle: every node other than the start has a different
        // node before and after it, and all share the round-trip length.
        for (std::size_t i = 0; i < cycle.size(); ++i)
            e.insLink(static_cast<std::int32_t>(i), cycle[i], cycle[(i + 1) % cycle.size()], 1.0, 1);
        ASSERT_TRUE(e.stps(100, 100));
        ASSERT_EQ(e.pi(0, 0), 3);
        EXPECT_EQ(e.pi(0, 1), -5);
        EXPECT_EQ(e.pi(0, 2), 0);
        EXPECT_EQ(e.pi(0, 3), 3);
    }
}

TEST(GraphStoreNodeOrder, ExtremeIdsSortAsSignedValues) {
    Engine e;
    const std::vector<std::int32_t> cycle = {1, kMax, kMin, -7};
    for (std::size_t i = 0; i < cycle.size(); ++i)
        e.insLink(1, cycle[i], cycle[(i + 1) % cycle.size()], 2.0, 1);
    ASSERT_TRUE(e.stps(1, 1));
    ASSERT_EQ(e.pi(0, 0), 3);
    EXPECT_EQ(e.pi(0, 1), kMin);
    EXPECT_EQ(e.pi(0, 2), -7);
    EXPECT_EQ(e.pi(0, 3), kMax);
    EXPECT_EQ(e.pv(kMax, 1), 2.0);
    EXPECT_EQ(e.pi(kMin, 1), kMax);
    EXPECT_EQ(e.pi(kMin, -1), -7);
}

}  // namespace
}  // namespace viapath
