// Network handles through the built library: several networks in one
// process, each with its own links, searches and coordinates; the default
// handle as the nine functions' network; the bulk insertion against InsLink.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "unit/support/ext_library.h"
#include "unit/support/files_test_support.h"

namespace viapath {
namespace {

using testing_ext::ExtLibrary;
using testing_files::Link;
using testing_files::TempPath;
using testing_files::topologyBytes;
using testing_files::writeBytes;

// Drives the library's exported calls through an ExtLibrary that each test opens first, and
// compares the answers with distances worked out by hand or with a second network filled another
// way. Links gathers records as parallel arrays, addAll hands a slice of them to the bulk call,
// and matrixOn turns a matrix or its failure into one vector that a single EXPECT_EQ can judge.
// Created networks are handed back with viapath_network_destroy, while the default handle is
// fetched and shares its network with the calls that take no handle. Searches leave their results
// in the network, so a pv, pi or tree_link reading depends on the stp or stps run before it.
constexpr float kInf = std::numeric_limits<float>::infinity();

// A matrix row by row on `net`, or the status in the first cell's place.
std::vector<float> matrixOn(const ExtLibrary& x, viapath_network* net,
                            const std::vector<int32_t>& s, const std::vector<int32_t>& t) {
    // The -7 is a value none of the expected matrices holds, so a cell the call leaves unwritten
    // shows up in the comparison.
    std::vector<float> out(s.size() * t.size(), -7.0f);
    const int status = x.viapath_net_matrix(net, s.data(), static_cast<int32_t>(s.size()), t.data(),
                                            static_cast<int32_t>(t.size()), 1, out.data());
    // A failed call gives a vector of one cell, which cannot equal an expected matrix of several
    // cells, and the mismatch prints the status.
    if (status != VIAPATH_OK) return {static_cast<float>(status)};
    return out;
}

// Links as the parallel arrays viapath_network_add_links takes. Index i must mean the same link in
// all five, so links go in through add; a test may then overwrite a single entry to spoil one
// link.
struct Links {
    std::vector<int32_t> ids, tails, heads, directions;
    std::vector<double> lengths;
    // Direction 0 makes the link two-way, 1 runs it from a to b and -1 from b to a: add(21, 2, 3,
    // 1.0, -1) is a link from 3 to 2.
    void add(int32_t id, int32_t a, int32_t b, double length, int32_t d) {
        ids.push_back(id), tails.push_back(a), heads.push_back(b), lengths.push_back(length),
            directions.push_back(d);
    }
    int32_t size() const { return static_cast<int32_t>(ids.size()); }
};

// Passes the slice of `count` links starting at `from`; a negative count means all that remain.
// With 300 links, from = 151 gives 300 - 151 = 149. An explicit count must stay within the arrays,
// as nothing here checks it.
int addAll(const ExtLibrary& x, viapath_network* net, const Links& l, int32_t from = 0,
           int32_t count = -1) {
    if (count < 0) count = l.size() - from;
    return x.viapath_network_add_links(net, l.ids.data() + from, l.tails.data() + from,
                                       l.heads.data() + from, l.lengths.data() + from,
                                       l.directions.data() + from, count);
}

// Gives three networks the same node numbers but different links, so an answer taken from the
// wrong network has a different value. The searches are all run before any result is read, which
// would expose a result store shared between networks.
TEST(NetworkHandles, TwoNetworksAndTheDefaultAnswerIndependently) {
    ExtLibrary x;
    ASSERT_TRUE(x.open());
    viapath_network* a = x.viapath_network_create();
    viapath_network* b = x.viapath_network_create();
    viapath_network* d = x.viapath_default_network();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(a, b);
    EXPECT_EQ(d, x.viapath_default_network()) << "one default handle";
    // a: 1 = 2 (3), 2 -> 3 (4).  b: 1 = 3 (10), 3 -> 2 (1).  default: 1 = 2 (100).
    Links la, lb;
    la.add(10, 1, 2, 3.0, 0), la.add(11, 2, 3, 4.0, 1);
    lb.add(20, 1, 3, 10.0, 0), lb.add(21, 2, 3, 1.0, -1);
    ASSERT_EQ(addAll(x, a, la), VIAPATH_OK);
    ASSERT_EQ(addAll(x, b, lb), VIAPATH_OK);
    ASSERT_TRUE(x.InsLink(30, 1, 2, 100.0, 0));

    const std::vector<int32_t> all = {1, 2, 3};
    // Rows are sources. 1 to 3 goes over 2 for 3 + 4 = 7; link 11 is one-way into 3 and nothing
    // leaves it, so its row is infinite except for the zero to itself.
    EXPECT_EQ(matrixOn(x, a, all, all), (std::vector<float>{0, 3, 7, 3, 0, 4, kInf, kInf, 0}));
    // 1 reaches 2 over 3 for 10 + 1 = 11. Link 21 runs from 3 to 2, so node 2 has no way out and
    // its row is infinite but for itself.
    EXPECT_EQ(matrixOn(x, b, all, all), (std::vector<float>{0, 11, 10, kInf, 0, kInf, 10, 1, 0}));
    EXPECT_EQ(matrixOn(x, d, {1, 2}, {1, 2}), (std::vector<float>{0, 100, 100, 0}));
    // Node 3 is unknown to the default network, and one unknown node fails the whole matrix
    // instead of giving infinite cells.
    EXPECT_EQ(matrixOn(x, d, all, all), std::vector<float>{VIAPATH_E_NO_NODE});
    EXPECT_EQ(x.viapath_net_has_node(a, 3), 1);
    EXPECT_EQ(x.viapath_net_has_node(d, 3), 0);
    EXPECT_EQ(x.viapath_has_node(3), 0);

    // Each network keeps the results of its own last search.
    ASSERT_TRUE(x.viapath_net_stp(a, 1));
    ASSERT_TRUE(x.viapath_net_stp(b, 1));
    ASSERT_TRUE(x.stp(2));
    EXPECT_EQ(x.viapath_net_pv(a, 3, 1), 7.0);
    // The predecessor of 3 on the path 1, 2, 3 is 2; in b the path to 2 runs 1, 3, 2, so there it
    // is 3.
    EXPECT_EQ(x.viapath_net_pi(a, 3, 1), 2);
    EXPECT_EQ(x.viapath_net_pv(b, 2, 1), 11.0);
    EXPECT_EQ(x.viapath_net_pi(b, 2, 1), 3);
    EXPECT_EQ(x.pv(1, 1), 100.0);
    EXPECT_EQ(x.pv(3, 1), -1.0) << "not a node of the default network";
    int32_t link = 0;
    // The tree link is the id of the link by which the last forward search reached the node: 11
    // enters 3 in a, and 21 enters 2 in b.
    ASSERT_EQ(x.viapath_net_tree_link(a, 3, &link), VIAPATH_OK);
    EXPECT_EQ(link, 11);
    ASSERT_EQ(x.viapath_net_tree_link(b, 2, &link), VIAPATH_OK);
    EXPECT_EQ(link, 21);
    EXPECT_EQ(x.viapath_net_link_id(a, 2, 3, 1), 11);
    // Link 21 was stored with tail 2 and head 3 but direction -1, so it is found from 3 to 2 and
    // not from 2 to 3.
    EXPECT_EQ(x.viapath_net_link_id(b, 2, 3, 1), -1);
    EXPECT_EQ(x.viapath_net_link_id(b, 3, 2, 1), 21);
    // A two-ended search from 1 to 3. Its reverse half is read with direction -1 and holds
    // distances to the target: 3 + 4 = 7 from node 1 and 4 from node 2.
    ASSERT_TRUE(x.viapath_net_stps(a, 1, 3));
    EXPECT_EQ(x.viapath_net_pv(a, 1, -1), 7.0) << "the reverse search to 3";
    EXPECT_EQ(x.viapath_net_pv(a, 2, -1), 4.0);
    EXPECT_EQ(x.viapath_net_pv(b, 2, 1), 11.0) << "b's forward search stays";

    // Positions and coordinates are each network's own.
    EXPECT_EQ(x.viapath_net_pos_to_id(a, 5.0, 5.0), 1);
    // A new position takes the network's next number. (6, 5) is the second position a sees but the
    // first b sees, hence 2 here and 1 there.
    EXPECT_EQ(x.viapath_net_pos_to_id(a, 6.0, 5.0), 2);
    EXPECT_EQ(x.viapath_net_pos_to_id(b, 6.0, 5.0), 1);
    const int32_t nodes[] = {1, 2};
    const double xs[] = {0.0, 10.0}, ys[] = {0.0, 0.0};
    ASSERT_EQ(x.viapath_net_set_coords(a, nodes, xs, ys, 2, VIAPATH_COORDS_PLANAR), VIAPATH_OK);
    double cx = 0, cy = 0, dist = 0;
    EXPECT_EQ(x.viapath_net_node_coords(a, 2, &cx, &cy), VIAPATH_OK);
    EXPECT_EQ(cx, 10.0);
    EXPECT_EQ(x.viapath_net_node_coords(b, 2, &cx, &cy), VIAPATH_E_NO_NODE);
    int32_t near = 0;
    // From (8, 1), node 2 at (10, 0) is about 2.24 away and node 1 at (0, 0) about 8.06, so 2 must
    // win.
    EXPECT_EQ(x.viapath_net_nearest_node(a, 8.0, 1.0, &near, &dist), VIAPATH_OK);
    EXPECT_EQ(near, 2);
    // b and the default have nodes but were given no coordinates, which is a status of its own and
    // not an empty answer.
    EXPECT_EQ(x.viapath_net_nearest_node(b, 8.0, 1.0, &near, &dist), VIAPATH_E_NO_COORDS);
    EXPECT_EQ(x.viapath_nearest_node(8.0, 1.0, &near, &dist), VIAPATH_E_NO_COORDS);

    // Destroying a comes before the last checks on purpose: b's links and the default's stored
    // search must not depend on anything a owned.
    x.viapath_network_destroy(a);
    // The others live on.
    EXPECT_EQ(matrixOn(x, b, {1}, {2}), std::vector<float>{11});
    EXPECT_EQ(x.pv(1, 1), 100.0);
    x.viapath_network_destroy(b);
}

// Loads through the calls without a handle and reads back through the handle, then the other way
// round, so both must reach one network. The host's own network then loads the same file and has
// to stay free of the shortcut added to the default.
TEST(NetworkHandles, TheDefaultHandleIsTheNineFunctionsNetwork) {
    ExtLibrary x;
    ASSERT_TRUE(x.open());
    TempPath file("handles_topo");
    writeBytes(file.c_str(),
               topologyBytes({{1, 1, 2, 5.0, 0}, {2, 2, 3, 5.0, 1}, {3, 3, 4, 1.0, 0}}, 3));
    viapath_network* d = x.viapath_default_network();
    ASSERT_TRUE(x.ReadTopoFile(file.c_str()));
    for (const int32_t n : {1, 2, 3, 4}) EXPECT_EQ(x.viapath_net_has_node(d, n), 1) << n;
    // 1 to 4 costs 5 + 5 + 1 = 11. Going back, 4 reaches 3 but link 2 is one-way from 2 to 3, so 1
    // stays out of reach.
    EXPECT_EQ(matrixOn(x, d, {1, 4}, {1, 4}), (std::vector<float>{0, 11, kInf, 0}));
    // A shortcut by InsLink is seen at once; the handle-less call is the same.
    ASSERT_TRUE(x.InsLink(9, 4, 1, 2.0, 0));
    EXPECT_EQ(matrixOn(x, d, {1, 4}, {1, 4}), (std::vector<float>{0, 2, 2, 0}));
    std::vector<float> plain(4);
    const int32_t ends[] = {1, 4};
    ASSERT_EQ(x.viapath_matrix(ends, 2, ends, 2, 1, plain.data()), VIAPATH_OK);
    EXPECT_EQ(plain, (std::vector<float>{0, 2, 2, 0}));
    // And a network of the host's loads the same file without touching it.
    viapath_network* own = x.viapath_network_create();
    viapath_topology_report report{};
    // The caller must fill in size before the call, since the library goes by it to tell which
    // layout the host has.
    report.size = sizeof report;
    ASSERT_EQ(x.viapath_net_read_topology(own, file.c_str(), &report), VIAPATH_OK);
    EXPECT_EQ(report.network_nodes, 4);
    EXPECT_EQ(matrixOn(x, own, {1, 4}, {1, 4}), (std::vector<float>{0, 11, kInf, 0}));
    // A second read adds the links again beside the first ones. Equal parallel links cannot
    // shorten a path, so the matrix must stay at 11.
    ASSERT_TRUE(x.viapath_net_read_topo_file(own, file.c_str())) << "parallel links, no change";
    EXPECT_EQ(matrixOn(x, own, {1, 4}, {1, 4}), (std::vector<float>{0, 11, kInf, 0}));
    EXPECT_EQ(matrixOn(x, d, {1, 4}, {1, 4}), (std::vector<float>{0, 2, 2, 0}));
    x.viapath_network_destroy(own);
}

// The default network has to outlive a destroy call: its node and its link must still answer
// afterwards. The loop then fills a network with links, a search and coordinates before freeing
// it, so that destroy has each of these to release.
TEST(NetworkHandles, DestroyingNullOrTheDefaultDoesNothing) {
    ExtLibrary x;
    ASSERT_TRUE(x.open());
    ASSERT_TRUE(x.InsLink(1, 1, 2, 1.0, 0));
    x.viapath_network_destroy(nullptr);
    x.viapath_network_destroy(x.viapath_default_network());
    EXPECT_EQ(x.viapath_has_node(2), 1);
    ASSERT_TRUE(x.stp(1));
    EXPECT_EQ(x.pv(2, 1), 1.0);
    // Many networks made, filled, searched and freed (the leak checker of
    // the sanitizer build sees what one would leave behind).
    for (int i = 0; i < 50; ++i) {
        viapath_network* n = x.viapath_network_create();
        ASSERT_NE(n, nullptr);
        ASSERT_TRUE(x.viapath_net_ins_link(n, i, i, i + 1, 1.0, 0));
        ASSERT_TRUE(x.viapath_net_stp(n, i));
        const int32_t ids[] = {i};
        const double at[] = {1.0};
        ASSERT_EQ(x.viapath_net_set_coords(n, ids, at, at, 1, VIAPATH_COORDS_PLANAR), VIAPATH_OK);
        int32_t near = 0;
        // The distance is optional: a null pointer for it still gives VIAPATH_OK.
        ASSERT_EQ(x.viapath_net_nearest_node(n, 0, 0, &near, nullptr), VIAPATH_OK);
        x.viapath_network_destroy(n);
    }
}

// Covers both failure styles: calls that return a status must say VIAPATH_E_ARGUMENT, and the
// forms of the nine return the value their caller already knows as failure. The other arguments
// are filled in, so the null handle is what gets refused.
TEST(NetworkHandles, ANullHandleIsRefusedByEveryCall) {
    ExtLibrary x;
    ASSERT_TRUE(x.open());
    const int32_t id[] = {1};
    const double len[] = {1.0};
    float cell = 0;
    int32_t out = 0;
    double dx = 0, dy = 0;
    viapath_topology_report report{};
    report.size = sizeof report;
    const auto rowFn = [](void*, int32_t, const float*) { return 0; };
    // Braced initialisers run from left to right, so the reason read after this array belongs to
    // its last call, viapath_net_read_topology.
    const int statuses[] = {
        x.viapath_network_add_links(nullptr, id, id, id, len, id, 1),
        x.viapath_net_has_node(nullptr, 1),
        x.viapath_net_tree_link(nullptr, 1, &out),
        x.viapath_net_matrix_rows(nullptr, id, 1, id, 1, 1, rowFn, nullptr),
        x.viapath_net_matrix(nullptr, id, 1, id, 1, 1, &cell),
        x.viapath_net_save_table(nullptr, "unused", 1, 1, nullptr, nullptr),
        x.viapath_net_set_coords(nullptr, id, len, len, 1, VIAPATH_COORDS_PLANAR),
        x.viapath_net_load_coords(nullptr, "unused"),
        x.viapath_net_node_coords(nullptr, 1, &dx, &dy),
        x.viapath_net_nearest_node(nullptr, 0, 0, &out, &dx),
        x.viapath_net_read_topology(nullptr, "unused", &report),
    };
    for (const int s : statuses) EXPECT_EQ(s, VIAPATH_E_ARGUMENT);
    EXPECT_NE(std::string(x.viapath_last_error()).find("null handle"), std::string::npos);
    // The nine's forms give their own failure values.
    EXPECT_EQ(x.viapath_net_ins_link(nullptr, 1, 1, 2, 1.0, 0), 0);
    EXPECT_EQ(x.viapath_net_stp(nullptr, 1), 0);
    EXPECT_EQ(x.viapath_net_stps(nullptr, 1, 2), 0);
    // pi fails with -2 and pv with -1.0; the two values differ and must not be merged.
    EXPECT_EQ(x.viapath_net_pi(nullptr, 1, 1), -2);
    EXPECT_EQ(x.viapath_net_pv(nullptr, 1, 1), -1.0);
    EXPECT_EQ(x.viapath_net_link_id(nullptr, 1, 2, 1), -1);
    EXPECT_EQ(x.viapath_net_pos_to_id(nullptr, 1.0, 2.0), -1);
    EXPECT_EQ(x.viapath_net_read_topo_file(nullptr, "unused"), 0);
    EXPECT_EQ(x.viapath_net_save_stp_file(nullptr, "unused", 1), 0);
}

// A bad direction anywhere refuses the whole call, as InsLink refuses the
// link: nothing is stored, not even the links before it.
TEST(NetworkHandles, BulkAddRefusesABadDirectionWhole) {
    ExtLibrary x;
    ASSERT_TRUE(x.open());
    struct Case {
        int32_t badAt;
        int32_t direction;
    };
    // Valid directions are -1, 0 and 1. The bad one sits first, in the middle and last, so that
    // zero, one or two good links come before it; INT32_MIN is the extreme whose negation does not
    // fit an int32_t.
    for (const Case c : {Case{0, 2}, Case{1, -2}, Case{2, 5}, Case{2, INT32_MIN}}) {
        viapath_network* n = x.viapath_network_create();
        Links l;
        l.add(7, 1, 2, 1.0, 0), l.add(8, 2, 3, 1.0, 1), l.add(9, 3, 4, 1.0, -1);
        l.directions[c.badAt] = c.direction;
        EXPECT_EQ(addAll(x, n, l), VIAPATH_E_ARGUMENT) << c.badAt;
        const std::string reason = x.viapath_last_error();
        // The reason names the link by its id and not its index: for badAt 2 it must contain "link
        // 9".
        EXPECT_NE(reason.find("link " + std::to_string(l.ids[c.badAt])), std::string::npos)
            << reason;
        // Nodes are made by links, so finding none of the four shows that the good links were not
        // stored either.
        for (const int32_t node : {1, 2, 3, 4}) EXPECT_EQ(x.viapath_net_has_node(n, node), 0);
        EXPECT_EQ(x.viapath_net_ins_link(n, l.ids[c.badAt], l.tails[c.badAt], l.heads[c.badAt], 1.0,
                                         c.direction),
                  0)
            << "InsLink refuses the same link";
        x.viapath_network_destroy(n);
    }
    viapath_network* n = x.viapath_network_create();
    const int32_t id[] = {1};
    const double len[] = {1.0};
    // Here id also serves as the direction, and 1 is a valid one, so the negative count and the
    // null array are what these two calls are refused for.
    EXPECT_EQ(x.viapath_network_add_links(n, id, id, id, len, id, -1), VIAPATH_E_ARGUMENT);
    EXPECT_EQ(x.viapath_network_add_links(n, id, nullptr, id, len, id, 1), VIAPATH_E_ARGUMENT);
    // With a count of 0 the arrays are not needed, and five null pointers are accepted.
    EXPECT_EQ(x.viapath_network_add_links(n, nullptr, nullptr, nullptr, nullptr, nullptr, 0),
              VIAPATH_OK);
    EXPECT_EQ(x.viapath_net_has_node(n, 1), 0);
    x.viapath_network_destroy(n);
}

// The same links by one InsLink each, in bulk batches and from a file leave
// the same network: every search from every node gives the same bits, the
// same predecessors and links, and LinkID the same newest link.
TEST(NetworkHandles, BulkAddLeavesTheNetworkOfInsLinkInTurn) {
    ExtLibrary x;
    ASSERT_TRUE(x.open());
    // The fixed seed repeats the same engine sequence on each run. With 300 links on at most 61
    // nodes, parallel links and ties are frequent.
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> node(-20, 40), len(-2, 6), dir(-1, 1);
    Links l;
    std::vector<Link> records;
    for (int i = 0; i < 300; ++i) {
        // Ties, zero and negative lengths, self-loops, parallel links, node 0,
        // a length that float32 rounds and one beyond its range.
        const double length = i == 5 ? 0.1 : i == 6 ? 1e300 : len(rng);
        // Ids repeat after 97 links, so links 0, 97, 194 and 291 share id 0. The order in which
        // the random arguments are evaluated is left to the compiler, which is why the file record
        // below is copied from l and not drawn again.
        l.add(i % 97, node(rng), node(rng), length, dir(rng));
        records.push_back(
            {l.ids.back(), l.tails.back(), l.heads.back(), length, l.directions.back()});
    }
    viapath_network* one = x.viapath_network_create();
    viapath_network* bulk = x.viapath_network_create();
    viapath_network* file = x.viapath_network_create();
    for (int32_t i = 0; i < l.size(); ++i)
        ASSERT_TRUE(x.viapath_net_ins_link(one, l.ids[i], l.tails[i], l.heads[i], l.lengths[i],
                                           l.directions[i]));
    // Batches of 1, 150 and 149 links make the 300, so later batches are added to a network that
    // already holds links.
    ASSERT_EQ(addAll(x, bulk, l, 0, 1), VIAPATH_OK);
    ASSERT_EQ(addAll(x, bulk, l, 1, 150), VIAPATH_OK);
    ASSERT_EQ(addAll(x, bulk, l, 151), VIAPATH_OK);
    TempPath path("handles_bulk");
    writeBytes(path.c_str(), topologyBytes(records, static_cast<int32_t>(records.size())));
    ASSERT_TRUE(x.viapath_net_read_topo_file(file, path.c_str()));

    std::size_t reached = 0;
    for (int s = -20; s <= 40; ++s) {
        // Some numbers in the range may not be nodes; then the networks must agree on the failure
        // as well. Searching here, before the inner loop, leaves all three holding the search from
        // s.
        ASSERT_EQ(x.viapath_net_stp(one, s), x.viapath_net_stp(bulk, s)) << s;
        ASSERT_EQ(x.viapath_net_stp(one, s), x.viapath_net_stp(file, s)) << s;
        // Goes one past the range at both ends, so -21 and 41, which cannot be nodes, are compared
        // too.
        for (int t = -21; t <= 41; ++t) {
            const double d = x.viapath_net_pv(one, t, 1);
            for (viapath_network* other : {bulk, file}) {
                const double e = x.viapath_net_pv(other, t, 1);
                // Compares bits because == would let 0.0 pass for -0.0.
                EXPECT_EQ(std::memcmp(&d, &e, sizeof d), 0) << s << " " << t;
                EXPECT_EQ(x.viapath_net_pi(one, t, 1), x.viapath_net_pi(other, t, 1));
                // Both start at the same odd value, so an output written for one network and left
                // alone for the other shows as a difference.
                int32_t l1 = -5, l2 = -5;
                EXPECT_EQ(x.viapath_net_tree_link(one, t, &l1),
                          x.viapath_net_tree_link(other, t, &l2));
                EXPECT_EQ(l1, l2);
                EXPECT_EQ(x.viapath_net_link_id(one, s, t, 1),
                          x.viapath_net_link_id(other, s, t, 1));
                EXPECT_EQ(x.viapath_net_link_id(one, s, t, -1),
                          x.viapath_net_link_id(other, s, t, -1));
            }
            // Counts pairs with an ordinary distance, leaving out -1 and huge values. Without the
            // minimum below, networks that agreed on nothing but failures would pass.
            reached += d >= 0 && d < 1e37;
        }
    }
    EXPECT_GT(reached, 500u) << "the test needs reached nodes";
    for (viapath_network* n : {one, bulk, file}) x.viapath_network_destroy(n);
}

}  // namespace
}  // namespace viapath
