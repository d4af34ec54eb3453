// The via-node ranking at its edges: what is listed, the trim by the route's
// link count (also past the end of the list), and failed calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "unit/support/model_comparison.h"
#include "unit/support/reference_model.h"

namespace viapath {
namespace {

struct Link {
    std::int32_t a, b;
    double length;
    std::int32_t direction;
};

Engine build(const std::vector<Link>& links) {
    Engine e;
    std::int32_t id = 1;
    for (const Link& l : links) e.insLink(id++, l.a, l.b, l.length, l.direction);
    return e;
}

// The list as (total, node id) pairs, read through pi(0, k) and pv(0, k).
std::vector<std::pair<double, std::int32_t>> viaList(const Engine& e) {
    std::vector<std::pair<double, std::int32_t>> out;
    for (std::int32_t k = 1; k <= e.pi(0, 0); ++k) out.emplace_back(e.pv(0, k), e.pi(0, k));
    return out;
}

using Entries = std::vector<std::pair<double, std::int32_t>>;

struct ViaCase {
    const char* name;
    std::vector<Link> links;
    std::int32_t from, to;
    Entries expected;
};

const ViaCase kViaCases[] = {
    {"two routes", {{1, 2, 1, 1}, {2, 3, 1, 1}, {1, 4, 2, 1}, {4, 3, 2, 1}}, 1, 3, {{2.0, 3}, {4.0, 4}}},
    {"a dead end hanging off the route by a two-way link is left out",
     {{1, 2, 1, 1}, {2, 3, 1, 1}, {1, 4, 2, 1}, {4, 3, 2, 1}, {2, 5, 1, 0}},
     1, 3, {{2.0, 3}, {4.0, 4}}},
    {"equal routes: both listed in id order, then trimmed",
     {{-5, 3, 1, 1}, {3, 7, 1, 1}, {-5, 8, 1, 1}, {8, 7, 1, 1}},
     -5, 7, {{2.0, 7}, {2.0, 8}}},
    {"round trip: only the node that does not turn back",
     {{1, 2, 1, 0}, {2, 3, 1, 1}, {3, 1, 1, 1}}, 1, 1, {{3.0, 3}}},
    {"end unreachable: empty", {{1, 2, 1, 1}, {3, 2, 1, 1}}, 1, 3, {}},
    {"single link: the larger id remains at the front",
     {{5, 2, 3, 1}, {5, 9, 1, 1}, {9, 2, 5, 1}}, 5, 2, {{3.0, 5}, {6.0, 9}}},
    {"single link, larger id at the start", {{9, 2, 3, 1}}, 9, 2, {{3.0, 9}}},
    {"start equals end without a cycle: nothing", {{1, 2, 1, 1}}, 1, 1, {}},
};

TEST(ViaRanking, ListsAndTrimsAsExpected) {
    for (const ViaCase& c : kViaCases) {
        Engine e = build(c.links);
        ASSERT_TRUE(e.stps(c.from, c.to)) << c.name;
        EXPECT_EQ(viaList(e), c.expected) << c.name;
    }
}

TEST(ViaRanking, AbsentStartChangesNothing) {
    Engine e = build({{1, 2, 1, 1}, {2, 3, 1, 1}});
    ASSERT_TRUE(e.stps(1, 3));
    const Entries before = viaList(e);
    EXPECT_FALSE(e.stps(99, 3));
    EXPECT_EQ(viaList(e), before);
    EXPECT_EQ(e.pi(3, 1), 2);
    EXPECT_EQ(e.pi(1, -1), 2);
}

TEST(ViaRanking, AbsentEndRunsOnlyTheForwardSearch) {
    Engine e = build({{1, 2, 1, 1}, {2, 3, 1, 1}, {3, 1, 5, 1}});
    ASSERT_TRUE(e.stps(1, 3));
    const Entries before = viaList(e);
    ASSERT_FALSE(before.empty());
    EXPECT_FALSE(e.stps(2, 99));
    EXPECT_EQ(viaList(e), before);
    // The forward results are those of a search from 2 ...
    EXPECT_EQ(e.pi(2, 1), 2);
    EXPECT_EQ(e.pi(1, 1), 3);
    EXPECT_EQ(e.pv(1, 1), 6.0);
    // ... and the reverse ones still those toward 3.
    EXPECT_EQ(e.pi(1, -1), 2);
    EXPECT_EQ(e.pv(1, -1), 2.0);
    // stp afterwards searches the forward graph.
    ASSERT_TRUE(e.stp(3));
    EXPECT_EQ(e.pi(1, 1), 3);
    EXPECT_EQ(e.pi(2, 1), 1);
}

// Two interior nodes of the route turn straight back in the reverse search
// (zero-length two-way links 2-4 and 2-5, and 2^-24-sized lengths that are
// lost in the forward sums near 1 but not in the reverse sums near 0), so
// the route has more links than there are listed nodes and the trim runs
// past the end of the list.
std::vector<Link> trimPastTheEnd() {
    return {{6, 5, 0x1p-24, -1}, {1, 4, 0x1.8p-24, -1}, {6, 1, 0x1p-24, 1},
            {5, 2, 0.0, 0},      {4, 3, 1.0, -1},       {2, 4, 0.0, 0}};
}

TEST(ViaRanking, TrimPastTheEndLeavesAnEmptyUsableList) {
    Engine e = build(trimPastTheEnd());
    ASSERT_TRUE(e.stps(3, 1));

    // The case is what it claims to be: the route 3-4-2-5-6-1 has five
    // links, and only four nodes have two different neighbours.
    int links = 0;
    for (std::int32_t v = 1; e.pi(v, 1) != v; v = e.pi(v, 1)) ++links;
    int listed = 0;
    for (std::int32_t v = 1; v <= 6; ++v)
        if (e.pi(v, 1) > 0 && e.pi(v, -1) > 0 && e.pi(v, 1) != e.pi(v, -1)) ++listed;
    ASSERT_EQ(links, 5);
    ASSERT_EQ(listed, 4);

    EXPECT_EQ(e.pi(0, 0), 0);
    EXPECT_EQ(e.pi(0, 1), -1);
    EXPECT_EQ(e.pv(0, 0), -1.0);
    EXPECT_EQ(e.pv(0, 1), -1.0);
    for (std::int32_t v = 1; v <= 6; ++v) EXPECT_EQ(e.pi(v, 0), -1) << v;

    // Usable afterwards: a later ranking fills it again.
    ASSERT_TRUE(e.stps(3, 4));
    EXPECT_EQ(viaList(e), (Entries{{1.0, 4}}));
    EXPECT_EQ(e.pi(4, 0), 1);
}

TEST(ViaRanking, TrimPastTheEndAgreesWithTheModel) {
    Engine e = build(trimPastTheEnd());
    reference::Engine model;
    std::int32_t id = 1;
    for (const Link& l : trimPastTheEnd()) model.insLink(id++, l.a, l.b, l.length, l.direction);
    const std::vector<std::int32_t> ids = reference::modelNodeIds(model);
    for (const auto& ends : std::vector<std::pair<std::int32_t, std::int32_t>>{{3, 1}, {3, 4}, {3, 1}, {1, 3}}) {
        ASSERT_EQ(e.stps(ends.first, ends.second), model.stps(ends.first, ends.second));
        EXPECT_EQ(reference::compareAnswers(e, model, ids), "");
    }
}

// Via searches whose two searches differ widely (one ends at once, the other
// runs through the chain), a network that grows between two via searches,
// and a later stp, which must leave the via answers alone. Each step is
// checked against the literal model.
struct Step {
    // kLinks: a chain of b links from node a, every third one-way; kOneWay: a -> b alone.
    enum Kind { kLinks, kOneWay, kStp, kStps } kind;
    std::int32_t a, b;
};

struct SequenceCase {
    const char* name;
    std::vector<Step> steps;
};

const SequenceCase kSequenceCases[] = {
    {"one search ends at once, the other runs through the chain",
     {{Step::kLinks, 1, 40}, {Step::kOneWay, 30, 900}, {Step::kOneWay, 901, 20},
      {Step::kStps, 900, 1}, {Step::kStps, 1, 901}, {Step::kStps, 1, 41}}},
    {"the network grows many times over between via searches",
     {{Step::kLinks, 1, 5}, {Step::kStps, 1, 6}, {Step::kLinks, 6, 2000}, {Step::kStps, 3, 1500},
      {Step::kLinks, 2006, 3000}, {Step::kStps, 5000, 2}}},
    {"stp after stps replaces the forward tree, not the via list",
     {{Step::kLinks, 1, 300}, {Step::kStps, 2, 250}, {Step::kStp, 120, 0}, {Step::kLinks, 301, 20},
      {Step::kStp, 310, 0}, {Step::kStps, 310, 2}}},
};

// A chain from `first`, with a chord back every fourth node so that routes differ.
void addChain(Engine& e, reference::Engine& model, std::int32_t& linkId, std::int32_t first,
              std::int32_t count) {
    for (std::int32_t k = 0; k < count; ++k) {
        const std::int32_t a = first + k, direction = k % 3 == 2 ? 1 : 0;
        const double length = 1.0 + (k * 7) % 5;
        e.insLink(linkId, a, a + 1, length, direction);
        model.insLink(linkId++, a, a + 1, length, direction);
        if (k % 4 != 3 || k < 8) continue;
        e.insLink(linkId, a, a - 6, 2.5, 0);
        model.insLink(linkId++, a, a - 6, 2.5, 0);
    }
}

TEST(ViaRanking, SearchSequencesAgreeWithTheModel) {
    for (const SequenceCase& c : kSequenceCases) {
        Engine e;
        reference::Engine model;
        std::int32_t linkId = 1, mostListed = 0;
        for (const Step& s : c.steps) {
            if (s.kind == Step::kLinks) addChain(e, model, linkId, s.a, s.b);
            if (s.kind == Step::kOneWay) {
                e.insLink(linkId, s.a, s.b, 1.0, 1);
                model.insLink(linkId++, s.a, s.b, 1.0, 1);
            }
            if (s.kind == Step::kLinks || s.kind == Step::kOneWay) continue;
            const bool viaSearch = s.kind == Step::kStps;
            ASSERT_EQ(viaSearch ? e.stps(s.a, s.b) : e.stp(s.a),
                      viaSearch ? model.stps(s.a, s.b) : model.stp(s.a))
                << c.name;
            EXPECT_EQ(reference::compareAnswers(e, model, reference::modelNodeIds(model)), "")
                << c.name << ", after " << (viaSearch ? "stps(" : "stp(") << s.a << ")";
            mostListed = std::max(mostListed, e.pi(0, 0));
        }
        EXPECT_GT(mostListed, 10) << c.name << ": no list worth the name";
    }
}

}  // namespace
}  // namespace viapath
