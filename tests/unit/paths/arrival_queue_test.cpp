// The search's queue against a plain sorted model: pushes as a search makes
// them (never below the last distance popped), and every pop must give the
// smallest (distance, arrival) left, whatever the bucket width and however far
// apart the distances are.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <queue>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "paths/arrival_queue.h"

namespace viapath {
namespace {

struct NoHints {
    static void upcoming(NodeIndex) {}
};

struct QueueCase {
    const char* name;
    float typicalArcLength;  // the hint the queue sizes its buckets by
    std::function<float(std::mt19937&)> step;  // how far beyond the last pop a push lands
};

// Pushes `pushes` arrivals in bursts between pops, as a search does, and
// checks each pop against the model.
void checkAgainstModel(ArrivalQueueMemory& memory, const QueueCase& c, std::uint32_t seed,
                       std::size_t pushes) {
    std::mt19937 random(seed);
    ArrivalQueue queue = memory.open(c.typicalArcLength);
    // (distance, arrival), smallest on top: arrivals are unique, so the heap
    // pops in the one sorted order.
    using Arrival = std::pair<float, std::uint32_t>;
    std::priority_queue<Arrival, std::vector<Arrival>, std::greater<Arrival>> model;
    std::vector<NodeIndex> nodeOf;
    float last = 0.0f;
    std::size_t popped = 0;
    while (nodeOf.size() < pushes || !model.empty()) {
        const std::size_t burst = nodeOf.size() < pushes ? random() % 4 : 0;
        for (std::size_t k = 0; k < burst && nodeOf.size() < pushes; ++k) {
            const float distance = last + c.step(random);
            const auto node = static_cast<NodeIndex>(random() % 1000);
            model.emplace(distance, static_cast<std::uint32_t>(nodeOf.size()));
            nodeOf.push_back(node);
            queue.push(node, distance);
        }
        if (model.empty()) continue;
        ASSERT_FALSE(queue.empty()) << c.name;
        const Arrival expected = model.top();
        model.pop();
        if (queue.likelyNextCount() > 0) {
            EXPECT_EQ(queue.likelyNext(0), nodeOf[expected.second]) << c.name << " pop " << popped;
        }
        const ArrivalQueue::Entry got = queue.pop(NoHints{});
        ASSERT_EQ(got.node, nodeOf[expected.second]) << c.name << " pop " << popped;
        ASSERT_EQ(got.distance, expected.first) << c.name << " pop " << popped;
        last = got.distance;
        ++popped;
    }
    EXPECT_TRUE(queue.empty()) << c.name;
}

// Bucket widths and pushes of every kind the queue must order alike.
std::vector<QueueCase> queueCases() {
    const auto nearby = [](std::mt19937& r) { return static_cast<float>(r() % 1000 + 1); };
    const auto withTies = [](std::mt19937& r) { return static_cast<float>(r() % 3); };
    const auto fractions = [](std::mt19937& r) {
        return std::uniform_real_distribution<float>(0.0f, 2.0f)(r);
    };
    // Now and then an arc far beyond the ring's reach.
    const auto someFar = [](std::mt19937& r) {
        return static_cast<float>(r() % 50 == 0 ? r() % 100000000 : r() % 1000);
    };
    const auto anyScale = [](std::mt19937& r) {
        return std::ldexp(1.0f, static_cast<int>(r() % 200) - 100);
    };
    return {
        {"lengths near the typical one", 500.0f, nearby},
        {"many equal distances", 1.0f, withTies},
        {"zero lengths only", 1.0f, [](std::mt19937&) { return 0.0f; }},
        {"fractional lengths", 1.0f, fractions},
        {"far arcs through the overflow", 500.0f, someFar},
        {"lengths of every scale", 1.0f, anyScale},
        {"a typical length far too large", 1e30f, nearby},
        {"a typical length far too small", 1e-30f, nearby},
        {"no typical length known", 0.0f, nearby},
        {"a typical length that is not a number", std::numeric_limits<float>::quiet_NaN(), nearby},
        {"distances past the last bucket", 1e-6f, [](std::mt19937& r) {
             return static_cast<float>(r() % 1000) * 1e12f;
         }},
    };
}

TEST(ArrivalQueue, PopsInDistanceThenArrivalOrder) {
    ArrivalQueueMemory memory;
    memory.reserve(30000);
    for (const QueueCase& c : queueCases())
        for (std::uint32_t seed = 1; seed <= 3; ++seed) checkAgainstModel(memory, c, seed, 20000);
}

// Pushes as a search makes them over `nodes` nodes, each an improvement of
// its node's distance, until every node is settled, into room for fewer
// arrivals than that: the queue must drop superseded arrivals to go on, and
// the current ones must still come out in (distance, arrival) order, as the
// model keeps them. Returns the pushes made.
std::size_t checkImprovementsAgainstModel(ArrivalQueueMemory& memory, const QueueCase& c,
                                          std::uint32_t seed, std::size_t nodes) {
    std::mt19937 random(seed);
    std::vector<float> distance(nodes, std::numeric_limits<float>::infinity());
    std::vector<bool> settled(nodes, false);
    std::vector<std::uint32_t> current(nodes);  // the model's arrival of each node
    ArrivalQueue queue = memory.open(c.typicalArcLength, distance.data());
    std::set<std::pair<float, std::uint32_t>> model;  // current (distance, arrival)
    std::vector<NodeIndex> nodeOf;
    float last = 0.0f;
    for (std::size_t popped = 0; popped < nodes;) {
        for (std::size_t k = 0, burst = 1 + random() % 16; k < burst; ++k) {
            const auto node = static_cast<NodeIndex>(random() % nodes);
            const float candidate = last + c.step(random);
            if (settled[node] || !(candidate < distance[node])) continue;
            if (distance[node] != std::numeric_limits<float>::infinity())
                model.erase({distance[node], current[node]});
            distance[node] = candidate;
            current[node] = static_cast<std::uint32_t>(nodeOf.size());
            model.emplace(candidate, current[node]);
            nodeOf.push_back(node);
            queue.push(node, candidate);
        }
        if (model.empty()) continue;
        const auto expected = *model.begin();
        model.erase(model.begin());
        ArrivalQueue::Entry got{};
        do {  // skipping superseded arrivals, as a search does
            EXPECT_FALSE(queue.empty()) << c.name << " pop " << popped;
            if (queue.empty()) return nodeOf.size();
            got = queue.pop(NoHints{});
        } while (got.distance != distance[got.node]);
        EXPECT_EQ(got.node, nodeOf[expected.second]) << c.name << " pop " << popped;
        EXPECT_EQ(got.distance, expected.first) << c.name << " pop " << popped;
        if (got.node != nodeOf[expected.second]) return nodeOf.size();
        settled[got.node] = true;
        last = got.distance;
        ++popped;
    }
    while (!queue.empty()) {
        const ArrivalQueue::Entry left = queue.pop(NoHints{});
        EXPECT_NE(left.distance, distance[left.node]) << c.name << ": a current arrival left over";
    }
    return nodeOf.size();
}

TEST(ArrivalQueue, DropsOnlySupersededArrivalsWhenItsRoomRunsOut) {
    constexpr std::size_t kNodes = 1000;
    ArrivalQueueMemory memory;
    memory.reserve(1050);
    ASSERT_LT(memory.capacity(), 1200u);
    std::size_t runs = 0, ranOut = 0;
    for (const QueueCase& c : queueCases())
        for (std::uint32_t seed = 1; seed <= 3; ++seed, ++runs)
            ranOut += checkImprovementsAgainstModel(memory, c, seed, kNodes) > memory.capacity();
    // Only lengths of zero leave nothing to improve.
    EXPECT_GE(ranOut, runs - 3);
}

// A search that ends early (the matrix's, once its targets are settled)
// leaves arrivals in the buckets: the next queue over the same memory must
// not see them.
TEST(ArrivalQueue, StartsEmptyAfterAQueueLeftFull) {
    ArrivalQueueMemory memory;
    memory.reserve(5000);
    {
        ArrivalQueue left = memory.open(10.0f);
        for (std::uint32_t k = 0; k < 4000; ++k) left.push(k % 100, static_cast<float>(k % 700));
        for (int k = 0; k < 10; ++k) left.pop(NoHints{});
        ASSERT_FALSE(left.empty());
    }
    const QueueCase c{"after a full queue", 10.0f,
                      [](std::mt19937& r) { return static_cast<float>(r() % 40); }};
    checkAgainstModel(memory, c, 7, 4000);
}

// An arrival beyond the ring's reach waits in the overflow; once the loaded
// buckets have moved on, later arrivals a little beyond it go into the ring.
// The overflow's must still come out first, while the ring still holds
// arrivals. (With a typical arc of 1 the ring reaches 16 ahead.)
TEST(ArrivalQueue, OverflowArrivalComesOutBeforeLaterRingArrivalsBeyondIt) {
    ArrivalQueueMemory memory;
    memory.reserve(32);
    ArrivalQueue queue = memory.open(1.0f);
    queue.push(0, 0.0f);
    for (NodeIndex v = 1; v <= 6; ++v) queue.push(v, static_cast<float>(v));
    queue.push(100, 17.0f);  // beyond the ring: the overflow
    std::vector<NodeIndex> order{queue.pop(NoHints{}).node};  // 0; then 1 to 6 are loaded
    // Within the ring's reach now, all beyond 100.
    for (NodeIndex v = 200; v < 210; ++v) queue.push(v, 17.5f + static_cast<float>(v - 200) * 0.1f);
    while (!queue.empty()) order.push_back(queue.pop(NoHints{}).node);
    std::vector<NodeIndex> expected{0, 1, 2, 3, 4, 5, 6, 100};
    for (NodeIndex v = 200; v < 210; ++v) expected.push_back(v);
    EXPECT_EQ(order, expected);
}

// Every node the queue brings into its heap from a bucket is announced, so
// that the caller can fetch its arcs ahead; nothing else is.
TEST(ArrivalQueue, AnnouncesOnlyQueuedNodes) {
    struct Recorder {
        std::vector<NodeIndex>* seen;
        void upcoming(NodeIndex v) const { seen->push_back(v); }
    };
    ArrivalQueueMemory memory;
    memory.reserve(100);
    ArrivalQueue queue = memory.open(1.0f);
    std::vector<NodeIndex> seen;
    for (NodeIndex v = 0; v < 50; ++v) queue.push(1000 + v, static_cast<float>(v) * 3.0f);
    while (!queue.empty()) queue.pop(Recorder{&seen});
    EXPECT_FALSE(seen.empty());
    for (const NodeIndex v : seen) {
        EXPECT_GE(v, 1000u);
        EXPECT_LT(v, 1050u);
    }
}

}  // namespace
}  // namespace viapath
