// Queries from many threads at once on one network, and on several
// networks, through the built library: every answer equals the one a single
// thread gets afterwards. Run under ThreadSanitizer by scripts/tsan.sh, where
// a race (the search form or the snapping index laid out by two readers at
// once, say) is a failure of its own.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "unit/support/ext_library.h"

namespace viapath {
namespace {

using testing_ext::ExtLibrary;

constexpr int kNodes = 400;
constexpr int kThreads = 4;

// Links inserted one by one, so that the search form is laid out by the
// first search; coordinates set, so that the snapping index is built by the
// first snap.
void build(const ExtLibrary& x, viapath_network* net, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> node(1, kNodes), len(0, 9), dir(-1, 1);
    for (int i = 0; i < 3 * kNodes; ++i) {
        const int a = i < kNodes ? i + 1 : node(rng);
        ASSERT_TRUE(x.viapath_net_ins_link(net, i, a, node(rng), len(rng), dir(rng)));
    }
    std::vector<int32_t> ids;
    std::vector<double> xs, ys;
    for (int n = 1; n <= kNodes; ++n) {
        ids.push_back(n);
        xs.push_back(n % 20);
        ys.push_back(n / 20);
    }
    ASSERT_EQ(x.viapath_net_set_coords(net, ids.data(), xs.data(), ys.data(), kNodes,
                                       VIAPATH_COORDS_PLANAR),
              VIAPATH_OK);
}

// Everything a reader may ask, as one list of numbers.
std::vector<double> answers(const ExtLibrary& x, viapath_network* net, int first) {
    std::vector<double> out;
    std::vector<int32_t> sources, targets;
    for (int k = 0; k < 8; ++k) sources.push_back(1 + (first + 37 * k) % kNodes);
    for (int n = 1; n <= kNodes; n += 7) targets.push_back(n);
    std::vector<float> cells(sources.size() * targets.size());
    out.push_back(x.viapath_net_matrix(net, sources.data(), static_cast<int32_t>(sources.size()),
                                       targets.data(), static_cast<int32_t>(targets.size()), 2,
                                       cells.data()));
    out.insert(out.end(), cells.begin(), cells.end());
    for (int n = 1; n <= kNodes; n += 13) {
        out.push_back(x.viapath_net_has_node(net, n));
        out.push_back(x.viapath_net_pv(net, n, 1));
        out.push_back(x.viapath_net_pi(net, n, 1));
        int32_t link = -7;
        out.push_back(x.viapath_net_tree_link(net, n, &link));
        out.push_back(link);
        out.push_back(x.viapath_net_link_id(net, n, 1 + n % kNodes, 1));
        double cx = 0, cy = 0, d = 0;
        out.push_back(x.viapath_net_node_coords(net, n, &cx, &cy));
        out.push_back(cx + 100 * cy);
        int32_t near = 0;
        out.push_back(x.viapath_net_nearest_node(net, n % 20 + 0.3, n / 20 - 0.2, &near, &d));
        out.push_back(near);
        out.push_back(d);
    }
    return out;
}

TEST(NetworkThreads, ManyReadersOnOneNetworkAgreeWithOne) {
    ExtLibrary x;
    ASSERT_TRUE(x.open());
    viapath_network* net = x.viapath_network_create();
    build(x, net, 1);
    ASSERT_TRUE(x.viapath_net_stp(net, 1));
    // Links after the search: the form is old again for the readers.
    ASSERT_TRUE(x.viapath_net_ins_link(net, 9999, 2, 3, 1.0, 0));
    std::vector<std::vector<double>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] { seen[t] = answers(x, net, t % 2); });
    for (std::thread& t : threads) t.join();
    for (int t = 0; t < kThreads; ++t) {
        const std::vector<double> alone = answers(x, net, t % 2);
        ASSERT_EQ(seen[t].size(), alone.size());
        EXPECT_EQ(std::memcmp(seen[t].data(), alone.data(), alone.size() * sizeof(double)), 0)
            << "thread " << t;
        EXPECT_EQ(alone[0], VIAPATH_OK);
    }
    x.viapath_network_destroy(net);
}

TEST(NetworkThreads, OneNetworkPerThreadBuiltAndSearchedAtOnce) {
    ExtLibrary x;
    ASSERT_TRUE(x.open());
    std::vector<viapath_network*> nets(kThreads);
    std::vector<std::vector<double>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            nets[t] = x.viapath_network_create();
            build(x, nets[t], 10 + t);
            x.viapath_net_stp(nets[t], 1 + t);
            seen[t] = answers(x, nets[t], t);
        });
    for (std::thread& t : threads) t.join();
    for (int t = 0; t < kThreads; ++t) {
        viapath_network* again = x.viapath_network_create();
        build(x, again, 10 + t);
        x.viapath_net_stp(again, 1 + t);
        const std::vector<double> alone = answers(x, again, t);
        ASSERT_EQ(seen[t].size(), alone.size());
        EXPECT_EQ(std::memcmp(seen[t].data(), alone.data(), alone.size() * sizeof(double)), 0)
            << "network " << t;
        x.viapath_network_destroy(again);
        x.viapath_network_destroy(nets[t]);
    }
}

}  // namespace
}  // namespace viapath
