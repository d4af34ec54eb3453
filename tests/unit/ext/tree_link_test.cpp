// The link a route travels, against a brute force over every stored link:
// of the links from a node's predecessor u to it whose float sum
// distance(u) + length gives its distance, the search keeps the first it
// scans, and it scans a node's links newest first; so the newest such link.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <random>
#include <vector>

#include "base/rules.h"
#include "engine/engine.h"
#include "ext/network_queries.h"
#include "viapath_ext.h"

namespace viapath {
namespace {

// viapath_tree_link's answer: a status, and the link when it is VIAPATH_OK.
struct Answer {
    int status;
    std::int32_t link;
    bool operator==(const Answer& o) const { return status == o.status && (status != VIAPATH_OK || link == o.link); }
};
std::ostream& operator<<(std::ostream& os, const Answer& a) {
    return os << "status " << a.status << " link " << a.link;
}
const Answer kNoLink{VIAPATH_NO_LINK, 0};
const Answer kNoNode{VIAPATH_E_NO_NODE, 0};
Answer linked(std::int32_t id) { return {VIAPATH_OK, id}; }

Answer treeLink(const Engine& e, std::int32_t node) {
    Answer a{0, 0};
    a.status = ext::treeLink(e, node, a.link);
    return a;
}

struct StoredLink {
    std::int32_t id, from, to;
    float length;
};

class Recorder {
public:
    void add(std::int32_t id, std::int32_t a, std::int32_t b, double length, std::int32_t dir) {
        ASSERT_TRUE(engine.insLink(id, a, b, length, dir));
        const float f = static_cast<float>(length);
        if (dir >= 0) travelled.push_back({id, a, b, f});
        if (dir <= 0) travelled.push_back({id, b, a, f});
    }

    // The newest link that could have given `v` its distance, or none.
    Answer expected(std::int32_t v) const {
        // Node -1 exists: unreached shows in the distance, not in pi's -1.
        if (static_cast<float>(engine.pv(v, 1)) == kUnreachedDistance) return kNoLink;
        const std::int32_t u = engine.pi(v, 1);
        if (u == v) return kNoLink;
        const float du = static_cast<float>(engine.pv(u, 1));
        const float dv = static_cast<float>(engine.pv(v, 1));
        std::int32_t newest = -1;
        bool any = false;
        for (const StoredLink& l : travelled) {
            const bool usable = l.length >= 0.0f && std::isfinite(l.length) && l.from != l.to;
            if (l.from == u && l.to == v && usable && du + l.length == dv) {
                newest = l.id;
                any = true;
            }
        }
        EXPECT_TRUE(any) << "no link explains the distance of " << v;
        return linked(newest);
    }

    Engine engine;
    std::vector<StoredLink> travelled;  // insertion order, in travel direction
};

TEST(TreeLink, ParallelLinksGiveTheShorterOne) {
    struct Case {
        const char* name;
        double first, second;  // lengths of links 10 and 11 from 1 to 2, inserted in this order
        std::int32_t link;
    } cases[] = {{"shorter first", 1, 5, 10}, {"shorter second", 5, 1, 11}, {"equal: newest", 3, 3, 11}};
    for (const Case& c : cases) {
        Engine e;
        e.insLink(10, 1, 2, c.first, 1);
        e.insLink(11, 1, 2, c.second, 1);
        ASSERT_TRUE(e.stp(1));
        EXPECT_EQ(treeLink(e, 2), linked(c.link)) << c.name;
        EXPECT_EQ(treeLink(e, 1), kNoLink) << c.name << ": the source";
        EXPECT_EQ(treeLink(e, 3), kNoNode) << c.name << ": no node";
    }
}

TEST(TreeLink, UnreachedNodesAndLinksNoSearchTakes) {
    // Beside a distance of 1e8 (floats 8 apart) small lengths round away.
    Engine e;
    e.insLink(1, 1, 2, 1e8, 1);
    e.insLink(2, 2, 3, 0.0, 1);
    e.insLink(3, 2, 3, -1.0, 1);  // newer, sums to 1e8 as well, but no search takes it
    e.insLink(4, 2, 4, 1.0, 1);
    e.insLink(5, 2, 4, 0.5, 1);   // newer, 1e8 + 0.5 == 1e8 + 1 in floats: scanned first
    e.insLink(6, 3, 3, 0.0, 1);   // a self-loop
    e.insLink(7, 5, 1, 1.0, 1);   // 5 is not reachable from 1
    ASSERT_TRUE(e.stp(1));
    EXPECT_EQ(treeLink(e, 2), linked(1));
    EXPECT_EQ(treeLink(e, 3), linked(2));
    EXPECT_EQ(treeLink(e, 4), linked(5));
    EXPECT_EQ(treeLink(e, 5), kNoLink);
}

TEST(TreeLink, LinkIdsThatLookLikeStatuses) {
    Engine e;
    e.insLink(-1, -1, -2, 1.0, 0);
    e.insLink(-2, -2, 1, 0.5, 1);
    e.insLink(1, 1, 2, 0.5, 1);
    ASSERT_TRUE(e.stp(-1));
    EXPECT_EQ(treeLink(e, -2), linked(-1));
    EXPECT_EQ(treeLink(e, 1), linked(-2));
    EXPECT_EQ(treeLink(e, 2), linked(1));
    EXPECT_EQ(treeLink(e, -1), kNoLink);
}

TEST(TreeLink, MatchesBruteForceOnRandomNetworks) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::mt19937 rng(seed);
        const int nodes = 5 + static_cast<int>(seed % 30);
        std::uniform_int_distribution<int> node(-nodes / 2, nodes);
        std::uniform_int_distribution<int> len(0, 3), dir(-1, 1), linkId(-3, 40);
        Recorder r;
        for (int i = 0; i < nodes * 4; ++i) {
            // No node 0: pi and pv read the via list for it.
            const int a = node(rng), b = node(rng);
            // Half-lengths and a few big ones make rounded ties as well as exact ones.
            const double length = i % 7 == 0 ? 1e7 + len(rng) : len(rng) * 0.5;
            r.add(linkId(rng), a == 0 ? nodes + 1 : a, b == 0 ? nodes + 2 : b, length, dir(rng));
        }
        for (int source = -nodes / 2; source <= nodes + 2; ++source) {
            if (!r.engine.stp(source)) continue;
            for (int v = -nodes / 2; v <= nodes + 2; ++v) {
                if (v == 0 || r.engine.pi(v, 1) == -2) continue;
                EXPECT_EQ(treeLink(r.engine, v), r.expected(v))
                    << "seed " << seed << " source " << source << " node " << v;
            }
        }
    }
}

}  // namespace
}  // namespace viapath
