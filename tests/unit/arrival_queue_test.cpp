// The search's queue against a plain sorted model: pushes as a search makes
// them (never below the last distance popped), and every pop must give the
// smallest (distance, arrival) left, whatever the bucket width and however far
// apart the distances are.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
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
    std::set<std::pair<float, std::uint32_t>> model;  // (distance, arrival)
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
        const auto expected = *model.begin();
        model.erase(model.begin());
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

TEST(ArrivalQueue, PopsInDistanceThenArrivalOrder) {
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
    const QueueCase cases[] = {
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
    ArrivalQueueMemory memory;
    memory.reserve(30000);
    for (const QueueCase& c : cases)
        for (std::uint32_t seed = 1; seed <= 3; ++seed) checkAgainstModel(memory, c, seed, 20000);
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
