// viapath_within through the built library, against a plain Dijkstra written
// here (a linear scan for the nearest open node, each node stamped when it
// gets a distance so that equal distances settle in the order they were
// reached, links kept newest first as InsLink keeps them) and against the
// library's own stp, pi and pv.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <random>
#include <thread>
#include <vector>

#include "unit/support/ext_library.h"

namespace viapath {
namespace {

using testing_ext::ExtLibrary;

// As a limit it cuts nothing off; as a length in buildRandom it can never win, because an infinite
// sum fails the oracle's candidate < VIAPATH_UNREACHED test.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Entry {
    int32_t node;
    float distance;
    int32_t predecessor;
    int32_t link;
    // Distances are compared by their bits, so a sum rounded differently by one unit fails, and so
    // does 0.0 against -0.0.
    bool operator==(const Entry& o) const {
        return node == o.node && std::memcmp(&distance, &o.distance, sizeof distance) == 0 &&
               predecessor == o.predecessor && link == o.link;
    }
};
std::ostream& operator<<(std::ostream& os, const Entry& e) {
    return os << "{node " << e.node << " at " << e.distance << " from " << e.predecessor
              << " by " << e.link << "}";
}

// The network as travelled: each node's arcs newest first.
class Oracle {
public:
    // The library takes the link first and the oracle mirrors it. A failed ASSERT_TRUE returns
    // from add alone: the link is then missing from out_ while the calling test goes on.
    void add(const ExtLibrary& x, viapath_network* net, int32_t id, int32_t a, int32_t b,
             double length, int32_t direction) {
        ASSERT_TRUE(x.viapath_net_ins_link(net, id, a, b, length, direction));
        const float f = static_cast<float>(length);  // the tests' lengths fit a float
        // Both ends get an entry even when no arc leaves them, since within seeds its states from
        // these keys and calls out_.at for each node it settles.
        out_[a];
        out_[b];
        // Direction 0 passes both tests and stores an arc at each end; 1 stores only a to b, -1
        // only b to a. Inserting at the front matters for ties: within keeps the first of equal
        // candidates, so the newest of equal parallel links wins.
        if (direction >= 0) out_[a].insert(out_[a].begin(), Arc{b, f, id});
        if (direction <= 0) out_[b].insert(out_[b].begin(), Arc{a, f, id});
    }

    // Every node at most `limit` from `source`, in the order settled.
    std::vector<Entry> within(int32_t source, double limit) const {
        // The stamp orders nodes of equal distance, and reached keeps a node out of the selection
        // until some arc has given it a distance.
        struct State {
            float distance = std::numeric_limits<float>::infinity();
            long stamp = 0;
            bool settled = false, reached = false;
            int32_t predecessor = 0, link = 0;
        };
        std::map<int32_t, State> state;
        for (const auto& [id, arcs] : out_) state[id];
        long stamps = 0;
        // The source counts as its own predecessor, with link 0, which is the form the library's
        // first entry is compared with. Callers pass a source that some link has named, otherwise
        // out_.at would throw.
        state[source] = State{0.0f, stamps++, false, true, source, 0};
        std::vector<Entry> settled;
        for (;;) {
            // A pointer into the map stays valid while state[arc.to] is used below, because
            // std::map never moves its elements.
            State* best = nullptr;
            int32_t bestId = 0;
            for (auto& [id, s] : state) {
                if (s.settled || !s.reached) continue;
                // The smaller stamp breaks a tie, so the result does not depend on the map's order
                // by id.
                if (best == nullptr || s.distance < best->distance ||
                    (s.distance == best->distance && s.stamp < best->stamp)) {
                    best = &s;
                    bestId = id;
                }
            }
            // The limit is inclusive, and the float is widened to double for the comparison.
            // Lengths taken are never negative, so once the nearest open node is too far the
            // others are as well. With an infinite limit the loop ends when no open node is left.
            if (best == nullptr || best->distance > limit) return settled;
            best->settled = true;
            settled.push_back({bestId, best->distance, best->predecessor, best->link});
            for (const Arc& arc : out_.at(bestId)) {
                if (!(arc.length >= 0.0f)) continue;  // negative and NaN lengths are never taken
                State& t = state[arc.to];
                // Added in float, because the distances are later compared by bits. A sum such as
                // 3e38 + 1e38 overflows to infinity and is dropped by the next test.
                const float candidate = best->distance + arc.length;
                if (t.settled || !(candidate < VIAPATH_UNREACHED)) continue;
                if (t.reached && !(candidate < t.distance)) continue;
                // An improved node gets a new stamp and goes behind its equals. If the source
                // gives A 2, B 1 and C 1.5 (stamps 1, 2, 3) and B then gives A 1.5 with stamp 4, C
                // settles before A.
                t = State{candidate, stamps++, false, true, bestId, arc.link};
            }
        }
    }

private:
    struct Arc {
        int32_t to;
        float length;
        int32_t link;
    };
    std::map<int32_t, std::vector<Arc>> out_;
};

struct Answer {
    int status;
    int32_t count;
    std::vector<Entry> entries;
};

Answer within(const ExtLibrary& x, viapath_network* net, int32_t source, double limit,
              int32_t capacity) {
    // The value -77 marks slots the call did not write. Entries later holds all the slots up to
    // capacity, not just the count, so a test can look beyond the count.
    std::vector<int32_t> nodes(capacity, -77), predecessors(capacity, -77), links(capacity, -77);
    std::vector<float> distances(capacity, -77.0f);
    Answer a{0, -1, {}};
    a.status = x.viapath_net_within(net, source, limit, nodes.data(), distances.data(),
                                    predecessors.data(), links.data(), capacity, &a.count);
    for (int32_t i = 0; i < capacity; ++i)
        a.entries.push_back({nodes[i], distances[i], predecessors[i], links[i]});
    return a;
}

// Asks for the count, then for the whole answer, as a host would.
std::vector<Entry> withinAll(const ExtLibrary& x, viapath_network* net, int32_t source,
                             double limit) {
    int32_t needed = -1;
    const int first = x.viapath_net_within(net, source, limit, nullptr, nullptr, nullptr,
                                           nullptr, 0, &needed);
    // The source itself lies within any valid limit, so an answer has at least one node and a room
    // of 0 has to be reported as too small.
    EXPECT_EQ(first, needed > 0 ? VIAPATH_MORE_ROOM : VIAPATH_OK) << x.viapath_last_error();
    // Room for exactly the count must give VIAPATH_OK; only a smaller room is short.
    const Answer a = within(x, net, source, limit, needed);
    EXPECT_EQ(a.status, VIAPATH_OK) << x.viapath_last_error();
    EXPECT_EQ(a.count, needed);
    return a.entries;
}

// Small networks full of ties: lengths 0, 1 and 2 (sums exact), one-way and
// parallel links, self-loops, and lengths no search may take.
void buildRandom(const ExtLibrary& x, viapath_network* net, Oracle& oracle, unsigned seed,
                 int nodes, int links) {
    std::mt19937 rng(seed);
    // Repeated values make 1 and 2 more frequent. The index distribution below runs from 0 to 11
    // and has to follow the size of this list.
    const double lengths[] = {0, 1, 1, 1, 2, 2, 0.5, -1, kNaN, kInf, 1e38, 3e38};
    // Ids run from -3 to nodes - 4, which is `nodes` different ids with zero and negatives among
    // them.
    std::uniform_int_distribution<int> node(-3, nodes - 4), length(0, 11), direction(-1, 1);
    // The order in which the arguments draw from rng is unspecified, so a seed may give another
    // network under another compiler. The comparison still holds, as add hands the same values to
    // both sides.
    for (int i = 0; i < links; ++i)
        oracle.add(x, net, 100 + i, node(rng), node(rng), lengths[length(rng)], direction(rng));
}

TEST(Within, EqualsAPlainDijkstraCutAtTheLimit) {
    ExtLibrary x;
    ASSERT_TRUE(x.open());
    for (unsigned seed = 1; seed <= 40; ++seed) {
        viapath_network* net = x.viapath_network_create();
        Oracle oracle;
        // Seed 1 gives 13 ids and 32 links, seed 40 gives 52 ids and 110 links.
        buildRandom(x, net, oracle, seed, 12 + static_cast<int>(seed), 30 + 2 * seed);
        for (int32_t source = -3; source < 3; ++source) {
            // An id that no link happened to draw is not a node, and the library would refuse it
            // as a source.
            if (x.viapath_net_has_node(net, source) != 1) continue;
            // Small distances are multiples of 0.5, so these limits often fall exactly on one and
            // test that the cut is inclusive; 1e37 lies below the 1e38 links, which only infinity
            // lets in.
            for (const double limit : {0.0, 0.5, 1.0, 1.5, 2.0, 3.0, 4.0, 1e37, kInf}) {
                SCOPED_TRACE(testing::Message() << "seed " << seed << " source " << source
                                                << " limit " << limit);
                EXPECT_EQ(withinAll(x, net, source, limit), oracle.within(source, limit));
            }
        }
        x.viapath_network_destroy(net);
    }
}

// What stp leaves is what the bounded search gives: every reached node, with
// pv's distance bits and pi's predecessor; and it leaves stp's results alone.
TEST(Within, AgreesWithStpAndLeavesItsResults) {
    ExtLibrary x;
    ASSERT_TRUE(x.open());
    // stp, pi and pv take no network argument, so the comparison has to be made on the default
    // one.
    viapath_network* net = x.viapath_default_network();
    Oracle oracle;
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> length(0.0, 10.0);
    std::uniform_int_distribution<int> node(1, 300), direction(-1, 1);
    for (int i = 0; i < 900; ++i)
        oracle.add(x, net, i, node(rng), node(rng), length(rng), direction(rng));
    // This search starts at 2 and the bounded one at 1, so results overwritten by the latter would
    // show up as a difference.
    ASSERT_TRUE(x.stp(2));
    std::vector<double> before;
    // Distance and predecessor are folded into one number per node, which is only ever compared
    // for equality.
    for (int n = 1; n <= 300; ++n) before.push_back(x.pv(n, 1) + 1000.0 * x.pi(n, 1));
    const std::vector<Entry> all = withinAll(x, net, 1, kInf);
    std::vector<double> after;
    for (int n = 1; n <= 300; ++n) after.push_back(x.pv(n, 1) + 1000.0 * x.pi(n, 1));
    EXPECT_EQ(before, after) << "the last stp's results are untouched";

    ASSERT_TRUE(x.stp(1));
    int reached = 0;
    // Ids from 1 to 300 that no link drew are left out by the has_node test.
    for (int n = 1; n <= 300; ++n)
        reached += x.viapath_has_node(n) == 1 &&
                   static_cast<float>(x.pv(n, 1)) != VIAPATH_UNREACHED;
    EXPECT_EQ(static_cast<int>(all.size()), reached) << "+infinity gives every node stp reaches";
    for (std::size_t i = 0; i < all.size(); ++i) {
        const Entry& e = all[i];
        const float stpDistance = static_cast<float>(x.pv(e.node, 1));
        EXPECT_EQ(std::memcmp(&stpDistance, &e.distance, sizeof(float)), 0) << e;
        EXPECT_EQ(x.pi(e.node, 1), e.predecessor) << e;
        int32_t link = 0;
        // The source comes first and has no tree link. Link id 0 is a real link in this network,
        // so the position tells the source apart, not the zero.
        if (i == 0) {
            EXPECT_EQ(x.viapath_tree_link(e.node, &link), VIAPATH_NO_LINK);
            EXPECT_EQ(e.link, 0);
        } else {
            EXPECT_EQ(x.viapath_tree_link(e.node, &link), VIAPATH_OK);
            EXPECT_EQ(link, e.link) << e;
        }
        if (i > 0) {
            EXPECT_LE(all[i - 1].distance, e.distance) << "nearest first";
        }
    }
    EXPECT_EQ(all, oracle.within(1, kInf));
}

// Room: the nearest `capacity` nodes are written and the call says how many
// there are; nothing beyond the room is touched; null arrays are skipped.
TEST(Within, FillsTheRoomItHasAndTellsTheCount) {
    ExtLibrary x;
    ASSERT_TRUE(x.open());
    viapath_network* net = x.viapath_default_network();
    Oracle oracle;
    // A chain 1 - 2 - 3 - 4 - 5 of lengths 1, 2, 3, 4 and a spur 1 -> 6 of 2.5.
    for (int i = 1; i <= 4; ++i) oracle.add(x, net, 10 + i, i, i + 1, i, 0);
    oracle.add(x, net, 20, 1, 6, 2.5, 1);
    // The limit 5.5 falls between node 3 at 1 + 2 = 3 and node 4 at 3 + 3 = 6.
    const std::vector<Entry> want = oracle.within(1, 5.5);
    ASSERT_EQ(want.size(), 4u);  // 1 at 0, 2 at 1, 6 at 2.5, 3 at 3
    // With room for 2 the count is still the full 4, which is what lets a caller size its second
    // call.
    Answer a = within(x, net, 1, 5.5, 2);
    EXPECT_EQ(a.status, VIAPATH_MORE_ROOM);
    EXPECT_EQ(a.count, 4);
    EXPECT_EQ(a.entries, std::vector<Entry>(want.begin(), want.begin() + 2));
    a = within(x, net, 1, 5.5, 6);
    EXPECT_EQ(a.status, VIAPATH_OK);
    EXPECT_EQ(a.count, 4);
    EXPECT_EQ(std::vector<Entry>(a.entries.begin(), a.entries.begin() + 4), want);
    EXPECT_EQ(a.entries[4], (Entry{-77, -77.0f, -77, -77})) << "untouched beyond the count";
    int32_t nodes[4] = {}, count = 0;
    // The same question through the call without a network argument, with only the node array
    // given.
    EXPECT_EQ(x.viapath_within(1, 5.5, nodes, nullptr, nullptr, nullptr, 4, &count), VIAPATH_OK);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(std::vector<int32_t>(nodes, nodes + 4), (std::vector<int32_t>{1, 2, 6, 3}));
    // The reverse direction of the one-way spur is not travelled.
    a = within(x, net, 6, kInf, 6);
    EXPECT_EQ(a.count, 1);
    EXPECT_EQ(a.entries[0], (Entry{6, 0.0f, 6, 0}));
}

// Threads asking at once: one borrows the network's kept scratch, the others
// search on their own, and every answer is the one asked alone.
TEST(Within, ThreadsAskingAtOnceGetTheirOwnAnswers) {
    ExtLibrary x;
    ASSERT_TRUE(x.open());
    viapath_network* net = x.viapath_network_create();
    Oracle oracle;
    buildRandom(x, net, oracle, 99, 400, 1600);
    std::vector<int32_t> sources;
    for (int32_t s = -3; s < 40; ++s)
        if (x.viapath_net_has_node(net, s) == 1) sources.push_back(s);
    // The reference answers are taken before any thread starts, and their sizes later serve as
    // each thread's exact room.
    std::vector<std::vector<Entry>> alone;
    for (const int32_t s : sources) alone.push_back(withinAll(x, net, s, 6.0));
    // One counter per thread, so the threads share no element and need no lock.
    std::vector<int> wrong(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round)
                for (std::size_t i = 0; i < sources.size(); ++i) {
                    const Answer a = within(x, net, sources[i], 6.0,
                                            static_cast<int32_t>(alone[i].size()));
                    wrong[t] += a.status != VIAPATH_OK || a.entries != alone[i];
                }
        });
    // Joining comes first because the threads use net and write to wrong until they end.
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
    x.viapath_network_destroy(net);
}

TEST(Within, RefusesWhatIsNoQuestion) {
    ExtLibrary x;
    ASSERT_TRUE(x.open());
    viapath_network* net = x.viapath_default_network();
    ASSERT_TRUE(x.InsLink(1, 1, 2, 1.0, 0));
    int32_t nodes[2], count = -5;
    struct Case {
        const char* what;
        viapath_network* net;
        int32_t source;
        double limit;
        int32_t capacity;
        int32_t* count;
        int status;
    };
    // The limit -5e-324 is the negative double closest to zero. Narrowed to float it would become
    // -0.0, which is accepted, so the sign has to be tested in double.
    const Case cases[] = {
        {"negative limit", net, 1, -1.0, 2, &count, VIAPATH_E_ARGUMENT},
        {"smallest negative limit", net, 1, -5e-324, 2, &count, VIAPATH_E_ARGUMENT},
        {"minus infinity", net, 1, -kInf, 2, &count, VIAPATH_E_ARGUMENT},
        {"NaN limit", net, 1, kNaN, 2, &count, VIAPATH_E_ARGUMENT},
        {"negative capacity", net, 1, 1.0, -1, &count, VIAPATH_E_ARGUMENT},
        {"no count", net, 1, 1.0, 2, nullptr, VIAPATH_E_ARGUMENT},
        {"no network", nullptr, 1, 1.0, 2, &count, VIAPATH_E_ARGUMENT},
        {"unknown source", net, 3, 1.0, 2, &count, VIAPATH_E_NO_NODE},
    };
    for (const Case& c : cases) {
        // Set again for each case, so that a write by one call cannot be blamed on the next.
        count = -5;
        EXPECT_EQ(x.viapath_net_within(c.net, c.source, c.limit, nodes, nullptr, nullptr, nullptr,
                                       c.capacity, c.count),
                  c.status)
            << c.what;
        EXPECT_STRNE(x.viapath_last_error(), "") << c.what;
        EXPECT_EQ(count, -5) << c.what << ": the count is left alone";
    }
    // Minus zero is zero: the source alone.
    EXPECT_EQ(x.viapath_net_within(net, 1, -0.0, nodes, nullptr, nullptr, nullptr, 2, &count),
              VIAPATH_OK);
    EXPECT_EQ(count, 1);
    // The last refused case left a message, so an empty one here shows that a successful call
    // clears it.
    EXPECT_STREQ(x.viapath_last_error(), "");
}

}  // namespace
}  // namespace viapath
