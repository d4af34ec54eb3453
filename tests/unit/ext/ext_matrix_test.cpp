// Distance matrices through the built library, against the library's own
// stp and pv row by row and against a plain Dijkstra written here (integer
// lengths with sums below 2^24, so that float sums are exact).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <queue>
#include <random>
#include <vector>

#include "base/rules.h"
#include "unit/support/ext_library.h"

namespace viapath {
namespace {

using testing_ext::ExtLibrary;

// What the matrix holds for a target that cannot be reached; pv reports the same case as
// kUnreachedDistance.
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The expected side of the tests: out is indexed by node id, so slot 0 stays empty, and a two-way
// link appears as two arcs.
struct Network {
    int nodes;
    // Directed arcs as travelled: from, to, length.
    std::vector<std::vector<std::pair<int, double>>> out;
};

// Nodes 1..nodes, one-way and two-way links, parallel links, lengths 0..999;
// a few nodes only reachable from themselves.
Network buildRandom(const ExtLibrary& x, unsigned seed, int nodes, int links) {
    Network net{nodes, std::vector<std::vector<std::pair<int, double>>>(nodes + 1)};
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> node(1, nodes), len(0, 999), dir(-1, 1);
    // Node `nodes` has no incoming link: unreached from everywhere else.
    EXPECT_TRUE(x.InsLink(-1, nodes, 1, 1.0, 1));
    // Every link given to the library is repeated here by hand; a difference between the two would
    // show up as a wrong distance.
    net.out[nodes].push_back({1, 1.0});
    for (int i = 0; i < links; ++i) {
        // The first links take their start nodes in order instead of by chance, so that the ids
        // are spread over the network.
        const int a = i < nodes ? i + 1 : node(rng), b = node(rng);
        // Links at the last node may only lead away from it. A direction of 0 or -1 would give it
        // an incoming arc, and the next line drops links that end there for the same reason.
        const int d = a == nodes ? 1 : dir(rng);
        if (b == nodes) continue;
        const double length = len(rng);
        EXPECT_TRUE(x.InsLink(i, a, b, length, d));
        // Direction 1 travels from a to b, -1 from b to a, and 0 both ways, which is why 0 passes
        // both conditions.
        if (d >= 0) net.out[a].push_back({b, length});
        if (d <= 0) net.out[b].push_back({a, length});
    }
    return net;
}

std::vector<double> dijkstra(const Network& net, int source) {
    // Nodes that are never reached keep infinity, which compares equal to an infinite float cell
    // once that is widened to double.
    std::vector<double> dist(net.nodes + 1, std::numeric_limits<double>::infinity());
    using Item = std::pair<double, int>;
    // The greater comparison turns the queue into a min-heap, so the nearest node comes out first.
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
    dist[source] = 0;
    queue.push({0, source});
    while (!queue.empty()) {
        const auto [d, u] = queue.top();
        queue.pop();
        // A node is pushed again whenever its distance drops, and the older entries stay in the
        // queue. One pushed at 9 and later at 5 comes out at 5 first, and the entry with 9 is
        // skipped here.
        if (d > dist[u]) continue;
        // The inner assignment lowers the stored distance in the same step that queues the node,
        // so both always carry the same value.
        for (const auto& [v, len] : net.out[u])
            if (d + len < dist[v]) queue.push({dist[v] = d + len, v});
    }
    return dist;
}

std::vector<float> matrix(const ExtLibrary& x, const std::vector<int32_t>& s,
                          const std::vector<int32_t>& t, int threads) {
    // No distance is negative, so a cell that the library leaves unwritten stays at -7 and fails
    // the comparison with an expected distance. Cells lie row by row: source r and target c are at
    // r * t.size() + c.
    std::vector<float> out(s.size() * t.size(), -7.0f);
    EXPECT_EQ(x.viapath_matrix(s.data(), static_cast<int32_t>(s.size()), t.data(),
                               static_cast<int32_t>(t.size()), threads, out.data()),
              VIAPATH_OK)
        << x.viapath_last_error();
    return out;
}

// Compares bytes and not values, so 0.0 and -0.0 count as different. The sizes are compared first,
// which keeps memcmp inside both buffers.
bool sameBits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

TEST(ExtMatrix, AgainstDijkstraAndStpWithDuplicatesAndUnreachedCells) {
    ExtLibrary x;
    ASSERT_TRUE(x.open());
    const Network net = buildRandom(x, 11, 300, 900);
    std::vector<int32_t> sources, targets;
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> node(1, net.nodes);
    for (int i = 0; i < 40; ++i) sources.push_back(node(rng));
    sources.push_back(sources[3]);  // duplicates
    sources.push_back(net.nodes);   // reaches only itself
    for (int i = 0; i < 70; ++i) targets.push_back(node(rng));
    targets.push_back(targets[0]);
    targets.push_back(net.nodes);
    // Computed for all rows before the first stp below, so the matrix cannot lean on the results
    // of those searches.
    const std::vector<float> m = matrix(x, sources, targets, 4);
    std::size_t unreached = 0;
    for (std::size_t r = 0; r < sources.size(); ++r) {
        const std::vector<double> expected = dijkstra(net, sources[r]);
        // pv answers from the latest search, so stp has to run for this row's source before its
        // cells are read.
        ASSERT_TRUE(x.stp(sources[r]));
        for (std::size_t c = 0; c < targets.size(); ++c) {
            const float cell = m[r * targets.size() + c];
            const double pv = x.pv(targets[c], 1);
            // The two interfaces mark an unreached node differently, so the marker is mapped to
            // infinity before the bytes are compared.
            const float viaStp =
                pv == static_cast<double>(kUnreachedDistance) ? kInfinity : static_cast<float>(pv);
            EXPECT_EQ(std::memcmp(&cell, &viaStp, sizeof cell), 0) << r << " " << c;
            EXPECT_EQ(static_cast<double>(cell), expected[targets[c]]) << r << " " << c;
            unreached += std::isinf(cell);
        }
    }
    // Guards the random network itself: with 72 targets at least 73 cells must be infinite, or the
    // unreached case would hardly be tested.
    EXPECT_GT(unreached, targets.size()) << "the test needs unreached cells";
}

// A row's search may end once all its targets are settled: lists built from
// the first source's own distances (its nearest node, its farthest reached
// node, settled last) catch an end too early, a target listed twice, a
// target that is the source and targets never reached. The first source
// comes again after others, so that a search ended early is followed by more.
TEST(ExtMatrix, TargetsSettledLateTwiceAtTheSourceOrNever) {
    ExtLibrary x;
    ASSERT_TRUE(x.open());
    const Network net = buildRandom(x, 21, 400, 1100);
    const int first = 7, unreached = net.nodes;
    const std::vector<double> d0 = dijkstra(net, first);
    // Node ids start at 1, so 0 stands for none found yet.
    int near = 0, far = 0;
    for (int n = 1; n <= net.nodes; ++n) {
        // The source would always be nearest at distance 0, and an unreached node would always be
        // farthest, so both are left out.
        if (n == first || std::isinf(d0[n])) continue;
        if (near == 0 || d0[n] < d0[near]) near = n;
        if (far == 0 || d0[n] > d0[far]) far = n;
    }
    // If both were the same node, the lists below would no longer contrast an early target with a
    // late one.
    ASSERT_NE(near, far);
    // The first source fills rows 0, 2 and 5, with other searches in between, so anything left
    // over from an earlier search would change a later row.
    const std::vector<int32_t> sources = {first, 3, first, unreached, 250, first};
    const std::vector<std::vector<int32_t>> lists = {
        {far},
        {near},
        {near, far, near, far},
        {first},
        {first, first},
        {first, far, unreached},
        {unreached},
        {unreached, near, unreached},
    };
    for (const std::vector<int32_t>& targets : lists)
        for (const int threads : {1, 3}) {
            const std::vector<float> m = matrix(x, sources, targets, threads);
            for (std::size_t r = 0; r < sources.size(); ++r) {
                const std::vector<double> expected = dijkstra(net, sources[r]);
                for (std::size_t c = 0; c < targets.size(); ++c)
                    EXPECT_EQ(static_cast<double>(m[r * targets.size() + c]), expected[targets[c]])
                        << "row " << r << " target " << targets[c] << " threads " << threads;
            }
        }
}

TEST(ExtMatrix, ThreadCountsGiveIdenticalBytes) {
    ExtLibrary x;
    ASSERT_TRUE(x.open());
    buildRandom(x, 3, 500, 1500);
    std::vector<int32_t> all;
    for (int n = 1; n <= 500; ++n) all.push_back(n);
    // Positions 100 to 259 hold the ids 101 to 260, which gives 160 targets for 500 sources.
    const std::vector<int32_t> targets(all.begin() + 100, all.begin() + 260);
    const std::vector<float> one = matrix(x, all, targets, 1);
    // Besides ordinary counts this takes 0 and also 1000, which is more threads than there are
    // rows.
    for (const int threads : {0, 2, 7, 64, 1000})
        EXPECT_TRUE(sameBits(one, matrix(x, all, targets, threads))) << threads;
}

// Collects what onRow receives. The callback gets no cell count, so width must be set to the
// number of targets before the call; left at 0, the rows are recorded without cells.
struct Rows {
    std::vector<int32_t> order;
    std::vector<std::vector<float>> cells;
    std::size_t width = 0;
    int stopAfter = -1;
};

int VIAPATH_CALL onRow(void* user, int32_t row, const float* distances) {
    auto* rows = static_cast<Rows*>(user);
    rows->order.push_back(row);
    // Copied during the call, so the test does not depend on the pointer staying valid afterwards.
    rows->cells.emplace_back(distances, distances + rows->width);
    // The row just stored is counted, so stopAfter 1 stops at the first row, and the default -1
    // never matches.
    return static_cast<int>(rows->order.size()) == rows->stopAfter ? 1 : 0;
}

TEST(ExtMatrix, RowsInSourceOrderAndCancelAfterK) {
    ExtLibrary x;
    ASSERT_TRUE(x.open());
    buildRandom(x, 8, 200, 600);
    std::vector<int32_t> sources, targets = {5, 9, 200, 1};
    // Descending ids 200, 197 and so on down to 2 give 67 sources whose row numbers differ from
    // their ids, so rows sorted by node would be noticed.
    for (int n = 200; n >= 1; n -= 3) sources.push_back(n);
    const int32_t sc = static_cast<int32_t>(sources.size());
    const std::vector<float> full = matrix(x, sources, targets, 1);
    for (const int threads : {1, 5}) {
        Rows all;
        all.width = targets.size();
        ASSERT_EQ(
            x.viapath_matrix_rows(sources.data(), sc, targets.data(), 4, threads, onRow, &all),
            VIAPATH_OK);
        ASSERT_EQ(all.order.size(), sources.size());
        for (int r = 0; r < sc; ++r) {
            EXPECT_EQ(all.order[r], r);
            // With four targets, row r occupies cells r * 4 to r * 4 + 3 of the full matrix; row 2
            // is cells 8 to 11.
            EXPECT_TRUE(sameBits(all.cells[r], {full.begin() + r * 4, full.begin() + r * 4 + 4}))
                << r;
        }
        // The last value asks to stop at the final row, which must still be reported as cancelled
        // although every row has been delivered.
        for (const int k : {1, 10, sc}) {
            Rows some;
            some.width = targets.size();
            some.stopAfter = k;
            EXPECT_EQ(
                x.viapath_matrix_rows(sources.data(), sc, targets.data(), 4, threads, onRow, &some),
                VIAPATH_E_CANCELLED);
            EXPECT_EQ(some.order.size(), static_cast<std::size_t>(k)) << k << " " << threads;
            EXPECT_NE(std::string(x.viapath_last_error()), "");
        }
    }
}

TEST(ExtMatrix, EmptyListsUnknownIdsAndBadArguments) {
    ExtLibrary x;
    ASSERT_TRUE(x.open());
    buildRandom(x, 2, 30, 60);
    // The network has nodes 1 to 30. The unknown id 31 comes second, so looking at the first entry
    // of a list is not enough.
    const int32_t sources[] = {1, 2, 3}, targets[] = {4, 5}, unknown[] = {1, 31};
    Rows rows;
    // A null list is accepted when its count is 0, and each source still gets its callback.
    EXPECT_EQ(x.viapath_matrix_rows(sources, 3, nullptr, 0, 0, onRow, &rows), VIAPATH_OK);
    EXPECT_EQ(rows.order, (std::vector<int32_t>{0, 1, 2})) << "rows of no cells";
    // Without sources or without targets there is no cell to write, so a null output is accepted
    // too.
    EXPECT_EQ(x.viapath_matrix(nullptr, 0, targets, 2, 0, nullptr), VIAPATH_OK);
    EXPECT_EQ(x.viapath_matrix(sources, 3, nullptr, 0, 0, nullptr), VIAPATH_OK);
    float out[6];
    struct Case {
        const int32_t* s;
        int32_t sc;
        const int32_t* t;
        int32_t tc;
        int threads;
        float* out;
        int status;
    } cases[] = {
        {unknown, 2, targets, 2, 0, out, VIAPATH_E_NO_NODE},
        {sources, 3, unknown, 2, 0, out, VIAPATH_E_NO_NODE},
        {sources, -1, targets, 2, 0, out, VIAPATH_E_ARGUMENT},
        {sources, 3, targets, -2, 0, out, VIAPATH_E_ARGUMENT},
        {nullptr, 3, targets, 2, 0, out, VIAPATH_E_ARGUMENT},
        {sources, 3, nullptr, 2, 0, out, VIAPATH_E_ARGUMENT},
        {sources, 3, targets, 2, -1, out, VIAPATH_E_ARGUMENT},
        {sources, 3, targets, 2, 0, nullptr, VIAPATH_E_ARGUMENT},
    };
    for (const Case& c : cases) {
        // Filled again for each case, so that a write by an earlier call cannot hide or imitate
        // one by this call.
        std::fill(out, out + 6, -7.0f);
        Rows seen;
        EXPECT_EQ(x.viapath_matrix(c.s, c.sc, c.t, c.tc, c.threads, c.out), c.status);
        EXPECT_NE(std::string(x.viapath_last_error()), "");
        if (c.out) {
            EXPECT_EQ(out[0], -7.0f) << "nothing written";
        }
        // The case with a null output is bad only for viapath_matrix. The row version takes no
        // output buffer, so the same lists succeed there and deliver rows, while the other cases
        // must fail before the first callback.
        EXPECT_EQ(x.viapath_matrix_rows(c.s, c.sc, c.t, c.tc, c.threads, onRow, &seen),
                  c.out ? c.status : VIAPATH_OK);
        EXPECT_TRUE(seen.order.empty() || !c.out);
    }
    EXPECT_EQ(x.viapath_matrix_rows(sources, 3, targets, 2, 0, nullptr, nullptr),
              VIAPATH_E_ARGUMENT);
    // The comma operator runs the failing call first and then reads its message, which names the
    // unknown id and not the valid one before it.
    EXPECT_STREQ((x.viapath_matrix(unknown, 2, targets, 2, 0, out), x.viapath_last_error()),
                 "node 31 is not in the network");
}

TEST(ExtMatrix, LeavesTheLastStpAndStpsResults) {
    ExtLibrary x;
    ASSERT_TRUE(x.open());
    buildRandom(x, 4, 80, 240);
    ASSERT_TRUE(x.stps(3, 40));
    ASSERT_TRUE(x.stp(7));  // stps's reverse results and via list stay, the forward ones are 7's
    // Filled in the same order as after, so equal vectors mean that each single answer is
    // unchanged: 80 nodes with three modes and two queries, plus the ten values for node 0.
    std::vector<double> before;
    for (int n = 1; n <= 80; ++n)
        for (const int mode : {1, -1, 0})
            before.push_back(x.pi(n, mode)), before.push_back(x.pv(n, mode));
    for (int k = 1; k <= 5; ++k) before.push_back(x.pi(0, k)), before.push_back(x.pv(0, k));
    std::vector<int32_t> all;
    for (int n = 1; n <= 80; ++n) all.push_back(n);
    // The distances are thrown away; only the effect on the stored results matters, once with a
    // single thread and once with several.
    for (const int threads : {1, 3}) matrix(x, all, all, threads);
    std::vector<double> after;
    for (int n = 1; n <= 80; ++n)
        for (const int mode : {1, -1, 0})
            after.push_back(x.pi(n, mode)), after.push_back(x.pv(n, mode));
    for (int k = 1; k <= 5; ++k) after.push_back(x.pi(0, k)), after.push_back(x.pv(0, k));
    EXPECT_EQ(before, after);
}

}  // namespace
}  // namespace viapath
