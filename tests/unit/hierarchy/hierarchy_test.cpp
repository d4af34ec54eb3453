// The contraction hierarchy against answers found without it: a Dijkstra
// written here in double precision over the test's own list of links (every
// length a dyadic number small enough that double sums are exact), and the
// library's stp on whole lengths.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <queue>
#include <random>
#include <vector>

#include "engine/engine.h"
#include "hierarchy/bucket_matrix.h"
#include "hierarchy/hierarchy_build.h"
#include "hierarchy/hierarchy_query.h"

namespace viapath {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

struct TestLink {
    std::int32_t id, a, b;
    double length;
    std::int32_t direction;
};

// A network known twice: in an Engine, and as the plain list of its links.
struct TwoViews {
    Engine engine;
    std::vector<TestLink> links;
    std::vector<std::int32_t> nodeIds;  // by the network's dense index

    void add(const TestLink& l) {
        if (engine.insLink(l.id, l.a, l.b, l.length, l.direction)) links.push_back(l);
    }
    void finish() {
        const NodeIds& nodes = engine.network().nodes();
        nodeIds.clear();
        for (NodeIndex v = 0; v < nodes.size(); ++v) nodeIds.push_back(nodes.id(v));
    }
    NodeIndex index(std::int32_t id) const { return engine.network().nodes().find(id); }
};

bool takes(double length) { return length >= 0 && length <= 3.4028235e38; }

// Shortest distances from `source` over the links as the search takes them
// (usable lengths, no self-loops, each link in its travel directions).
std::map<std::int32_t, double> dijkstra(const std::vector<TestLink>& links, std::int32_t source) {
    std::map<std::int32_t, std::vector<std::pair<std::int32_t, double>>> out;
    for (const TestLink& l : links) {
        if (!takes(l.length) || l.a == l.b) continue;
        if (l.direction >= 0) out[l.a].push_back({l.b, l.length});
        if (l.direction <= 0) out[l.b].push_back({l.a, l.length});
    }
    std::map<std::int32_t, double> distance{{source, 0.0}};
    using Item = std::pair<double, std::int32_t>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
    queue.push({0.0, source});
    while (!queue.empty()) {
        const auto [d, v] = queue.top();
        queue.pop();
        if (d > distance[v]) continue;
        for (const auto& [w, length] : out[v]) {
            const auto it = distance.find(w);
            if (it == distance.end() || d + length < it->second) {
                distance[w] = d + length;
                queue.push({d + length, w});
            }
        }
    }
    return distance;
}

Hierarchy build(TwoViews& net, unsigned threads) {
    net.finish();
    Hierarchy h;
    HierarchyBuildOptions options;
    options.threads = threads;
    EXPECT_EQ(buildHierarchy(net.engine.network().forward(), options, h),
              HierarchyBuildStatus::kDone);
    return h;
}

// Each link id names one test link here: the route's links must join its
// nodes in their travel direction and add up to the distance.
void expectRoute(const TwoViews& net, const std::vector<NodeIndex>& nodes,
                 const std::vector<std::int32_t>& linkIds, std::int32_t from, std::int32_t to,
                 double distance) {
    ASSERT_FALSE(nodes.empty());
    ASSERT_EQ(linkIds.size() + 1, nodes.size());
    EXPECT_EQ(net.nodeIds[nodes.front()], from);
    EXPECT_EQ(net.nodeIds[nodes.back()], to);
    double sum = 0;
    for (std::size_t i = 0; i < linkIds.size(); ++i) {
        const std::int32_t a = net.nodeIds[nodes[i]], b = net.nodeIds[nodes[i + 1]];
        bool joins = false;
        for (const TestLink& l : net.links) {
            if (l.id != linkIds[i] || !takes(l.length) || l.a == l.b) continue;
            if ((l.direction >= 0 && l.a == a && l.b == b) ||
                (l.direction <= 0 && l.b == a && l.a == b)) {
                joins = true;
                sum += l.length;
                break;
            }
        }
        EXPECT_TRUE(joins) << "link " << linkIds[i] << " does not lead from " << a << " to " << b;
    }
    EXPECT_EQ(sum, distance);
}

// Lengths with many ties and zeros, fractions, and the unusable kinds.
const double kLengths[] = {0.0, 1.0, 1.0, 2.0, 0.5, 0.25, 3.0, 1.0, 0.0, 1.75, 1024.0,
                           -1.0, NAN, INFINITY, 2.0, 1.0};
const std::int32_t kDirections[] = {0, 0, 0, 1, -1};

// Small random networks: the link ids are unique so that a route's links can
// be looked up; node ids spread over negative ones too.
TwoViews randomNetwork(std::mt19937& random, int nodes, int links) {
    TwoViews net;
    std::uniform_int_distribution<int> node(0, nodes - 1);
    for (int i = 0; i < links; ++i) {
        const std::int32_t a = node(random) * 7 - 20, b = node(random) * 7 - 20;
        const double length = kLengths[random() % (sizeof kLengths / sizeof kLengths[0])];
        net.add({i * 3 - 50, a, random() % 17 == 0 ? a : b, length,
                 kDirections[random() % (sizeof kDirections / sizeof kDirections[0])]});
    }
    return net;
}

void expectAllPairs(TwoViews& net, const Hierarchy& h) {
    HierarchyQuery query(h);
    std::vector<NodeIndex> all;
    for (NodeIndex v = 0; v < net.nodeIds.size(); ++v) all.push_back(v);
    std::vector<double> matrix(all.size() * all.size());
    ASSERT_TRUE(bucketMatrix(h, all.data(), all.size(), all.data(), all.size(), 2, matrix.data()));
    std::vector<NodeIndex> nodes;
    std::vector<std::int32_t> linkIds;
    for (NodeIndex s : all) {
        const std::int32_t from = net.nodeIds[s];
        const std::map<std::int32_t, double> truth = dijkstra(net.links, from);
        for (NodeIndex t : all) {
            const std::int32_t to = net.nodeIds[t];
            const auto it = truth.find(to);
            const double expected = it == truth.end() ? kInf : it->second;
            const ExactLength got = query.distance(s, t);
            const double distance = got == kNoExactLength ? kInf : h.scale.toDouble(got);
            ASSERT_EQ(distance, expected) << "from " << from << " to " << to;
            ASSERT_EQ(matrix[s * all.size() + t], expected) << "matrix " << from << " to " << to;
            if (got == kNoExactLength) continue;
            query.route(nodes, linkIds);
            expectRoute(net, nodes, linkIds, from, to, expected);
        }
    }
}

TEST(Hierarchy, SmallRandomNetworksAgreeWithDijkstra) {
    std::mt19937 random(20261226);
    for (int round = 0; round < 300; ++round) {
        const int nodes = 2 + round % 13;
        TwoViews net = randomNetwork(random, nodes, nodes * (1 + round % 4));
        const Hierarchy h = build(net, 1 + round % 3);
        expectAllPairs(net, h);
        if (HasFatalFailure()) {
            ADD_FAILURE() << "round " << round;
            return;
        }
    }
}

// A grid with ties everywhere (every length 1) and a few one-way streets:
// many equally short routes, any of which is right.
TEST(Hierarchy, GridWithTiesAgreesWithDijkstra) {
    TwoViews net;
    const int side = 12;
    std::int32_t id = 1;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const std::int32_t v = y * side + x;
            if (x + 1 < side) net.add({id++, v, v + 1, 1.0, (x + y) % 5 == 0 ? 1 : 0});
            if (y + 1 < side) net.add({id++, v, v + side, 1.0, (x * y) % 7 == 3 ? -1 : 0});
        }
    }
    const Hierarchy h = build(net, 2);
    expectAllPairs(net, h);
}

// Whole lengths whose distances stay below 2^24: the same numbers as stp.
TEST(Hierarchy, WholeLengthsEqualStpBitForBit) {
    std::mt19937 random(7);
    TwoViews net;
    const int nodes = 400;
    std::uniform_int_distribution<int> node(1, nodes), length(0, 1000);
    for (int i = 0; i < 1600; ++i)
        net.add({i, node(random), node(random), static_cast<double>(length(random)),
                 kDirections[random() % 5]});
    const Hierarchy h = build(net, 2);
    EXPECT_TRUE(h.floatSumsExact());
    HierarchyQuery query(h);
    for (std::int32_t s = 1; s <= nodes; s += 7) {
        const NodeIndex source = net.index(s);
        if (source == kNoNode) continue;
        ASSERT_TRUE(net.engine.stp(s));
        for (NodeIndex t = 0; t < net.nodeIds.size(); ++t) {
            const double stp = net.engine.pv(net.nodeIds[t], 1);
            const ExactLength got = query.distance(source, t);
            const double expected = stp == static_cast<double>(kUnreachedDistance) ? kInf : stp;
            ASSERT_EQ(got == kNoExactLength ? kInf : h.scale.toDouble(got), expected);
        }
    }
}

TEST(Hierarchy, SaysWhenFloatSumsAreExact) {
    struct Case {
        std::vector<double> lengths;  // a path 0 - 1 - 2 - ...
        bool exact;
    };
    const Case cases[] = {
        {{1, 2, 3}, true},
        {{1, 0.5, 3}, false},
        {{4194304, 4194303}, true},
        {{8388608, 8388608}, false},  // 2^24: the next whole number is not a float
        {{0, 0}, true},
    };
    for (const Case& c : cases) {
        TwoViews net;
        for (std::size_t i = 0; i < c.lengths.size(); ++i)
            net.add({static_cast<std::int32_t>(i), static_cast<std::int32_t>(i),
                     static_cast<std::int32_t>(i + 1), c.lengths[i], 0});
        const Hierarchy h = build(net, 1);
        EXPECT_EQ(h.floatSumsExact(), c.exact) << c.lengths.size() << " " << c.lengths[1];
    }
}

// Sums beside 1 that single precision loses: the hierarchy keeps them.
TEST(Hierarchy, SumsAreExactWhereFloatsRound) {
    TwoViews net;
    net.add({1, 1, 2, 1.0, 0});
    for (int i = 0; i < 3; ++i) net.add({2 + i, 2 + i, 3 + i, 0x1p-24, 0});
    const Hierarchy h = build(net, 1);
    HierarchyQuery query(h);
    EXPECT_EQ(h.scale.toDouble(query.distance(net.index(1), net.index(5))), 1.0 + 3 * 0x1p-24);
}

TEST(Hierarchy, RefusesLengthsTooFarApartAndStopsWhenCancelled) {
    TwoViews wide;
    wide.add({1, 1, 2, 1e-30, 0});
    wide.add({2, 2, 3, 1e30, 0});
    Hierarchy h;
    EXPECT_EQ(buildHierarchy(wide.engine.network().forward(), {}, h),
              HierarchyBuildStatus::kTooWide);
    TwoViews grid;
    for (std::int32_t v = 0; v < 100; ++v) grid.add({v, v, v + 1, 1.0, 0});
    HierarchyBuildOptions options;
    int calls = 0;
    options.progress = [&calls](std::size_t done, std::size_t total) {
        EXPECT_LE(done, total);
        return ++calls < 2;
    };
    EXPECT_EQ(buildHierarchy(grid.engine.network().forward(), options, h),
              HierarchyBuildStatus::kCancelled);
    EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace viapath
