// The hierarchy calls through the built library: answers against stp on the
// same handle, the route's size protocol, files that belong to another
// network or to none, staleness after a change, cancelling, and several
// threads on one hierarchy.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <thread>
#include <vector>

#include "unit/support/ext_library.h"
#include "unit/support/files_test_support.h"

namespace viapath {
namespace {

using testing_ext::ExtLibrary;
using testing_files::TempPath;

// The hierarchy calls report an unreachable target as infinity, whereas pv uses VIAPATH_UNREACHED;
// the tests compare in terms of infinity.
constexpr double kInf = std::numeric_limits<double>::infinity();

// Parallel arrays with one entry per link, in the form the bulk insertion takes. The nodes count
// covers the grid only, not the lone node 9999.
struct Grid {
    std::vector<int32_t> ids, tails, heads, directions;
    std::vector<double> lengths;
    int32_t nodes = 0;
};

// A side x side grid, node ids 1.., whole lengths with ties, some one-way
// streets, a few unusable links and a node (id 9999) on its own.
Grid makeGrid(int side, unsigned seed) {
    Grid g;
    std::mt19937 random(seed);
    auto add = [&](int32_t a, int32_t b, double length, int32_t d) {
        // A link's id is its index plus 100, so a route's link id leads straight back to the
        // arrays: link 103 is entry 3.
        g.ids.push_back(static_cast<int32_t>(g.ids.size()) + 100);
        g.tails.push_back(a), g.heads.push_back(b), g.lengths.push_back(length);
        g.directions.push_back(d);
    };
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // Ids run row by row from 1. With a side of 14 the right neighbour is v + 1, the one
            // in the next row v + 14, and the last corner is 1 + 13 * 14 + 13 = 196.
            const int32_t v = 1 + y * side + x;
            const int32_t d = random() % 6 == 0 ? 1 : 0;
            if (x + 1 < side) add(v, v + 1, 1 + random() % 4, d);
            // About one in nine of these links gets the length -1, which makes it unusable. The
            // others are whole numbers from 1 to 4, so sums along a route are exact in floating
            // point and can be compared with ==.
            if (y + 1 < side) add(v, v + side, random() % 9 == 0 ? -1.0 : 1 + random() % 4, 0);
        }
    // A link from the node to itself brings 9999 into the network without joining it to the grid,
    // which gives a target that no grid node reaches.
    add(9999, 9999, 1.0, 0);
    g.nodes = side * side;
    return g;
}

int addGrid(const ExtLibrary& x, viapath_network* net, const Grid& g) {
    return x.viapath_network_add_links(net, g.ids.data(), g.tails.data(), g.heads.data(),
                                       g.lengths.data(), g.directions.data(),
                                       static_cast<int32_t>(g.ids.size()));
}

// Reads the result of the latest search on this handle, so viapath_net_stp must have run from the
// wanted source first. The unreached value is turned into infinity to match the hierarchy's
// answers.
double stpDistance(const ExtLibrary& x, viapath_network* net, int32_t to) {
    const double d = x.viapath_net_pv(net, to, 1);
    return d == VIAPATH_UNREACHED ? kInf : d;
}

// Owns a network filled with the grid and the hierarchy built on it. The destructor body runs
// before the member x is destroyed, so the library's functions can still be called there, and the
// hierarchy goes before its network.
struct Fixture {
    ExtLibrary x;
    viapath_network* net = nullptr;
    viapath_hierarchy* h = nullptr;
    Grid grid = makeGrid(14, 5);
    bool open() {
        if (!x.open()) return false;
        net = x.viapath_network_create();
        // The steps stop at the first failure, and the hierarchy is built only after the links are
        // in, since a later insertion would make it stale.
        return net != nullptr && addGrid(x, net, grid) == VIAPATH_OK &&
               x.viapath_hierarchy_build(net, 2, nullptr, nullptr, &h) == VIAPATH_OK;
    }
    ~Fixture() {
        // The pointers are tested because open may have failed before the library's functions were
        // found.
        if (x.viapath_hierarchy_destroy) x.viapath_hierarchy_destroy(h);
        if (x.viapath_network_destroy) x.viapath_network_destroy(net);
    }
};

TEST(ExtHierarchy, AnswersAsStpOnTheSameHandle) {
    Fixture f;
    ASSERT_TRUE(f.open());
    const ExtLibrary& x = f.x;
    EXPECT_EQ(x.viapath_hierarchy_matches_stp(f.h), 1);
    std::vector<int32_t> all;
    for (int32_t v = 1; v <= f.grid.nodes; ++v) all.push_back(v);
    all.push_back(9999);
    const int32_t n = static_cast<int32_t>(all.size());
    std::vector<double> matrix(all.size() * all.size());
    ASSERT_EQ(x.viapath_hierarchy_matrix(f.h, all.data(), n, all.data(), n, 2, matrix.data()),
              VIAPATH_OK);
    std::vector<double> row(all.size());
    std::vector<int32_t> nodes(all.size()), links(all.size());
    // Every third source keeps the run short: 66 of the 197 nodes, each against all the targets,
    // 9999 among them.
    for (int32_t s = 0; s < n; s += 3) {
        // One search on the network serves the whole row: its distances stay readable through
        // stpDistance while the hierarchy is queried in between.
        ASSERT_EQ(x.viapath_net_stp(f.net, all[s]), 1);
        ASSERT_EQ(x.viapath_hierarchy_one_to_many(f.h, all[s], all.data(), n, row.data()),
                  VIAPATH_OK);
        for (int32_t t = 0; t < n; ++t) {
            const double expected = stpDistance(x, f.net, all[t]);
            double d = -1;
            ASSERT_EQ(x.viapath_hierarchy_distance(f.h, all[s], all[t], &d), VIAPATH_OK);
            ASSERT_EQ(d, expected) << all[s] << " -> " << all[t];
            ASSERT_EQ(row[t], expected);
            // The matrix is stored row by row, sources down and targets across, so the entry for s
            // and t is at s * 197 + t.
            ASSERT_EQ(matrix[static_cast<std::size_t>(s) * all.size() + t], expected);
            int32_t count = -1;
            // Room for all n nodes is enough, because with positive lengths a shortest route
            // visits no node twice.
            ASSERT_EQ(x.viapath_hierarchy_route(f.h, all[s], all[t], &d, nodes.data(),
                                                links.data(), n, &count),
                      VIAPATH_OK);
            if (expected == kInf) {
                // An unreachable target is not an error: the call succeeds with an empty route.
                EXPECT_EQ(count, 0);
                continue;
            }
            ASSERT_GE(count, 1);
            EXPECT_EQ(nodes[0], all[s]);
            EXPECT_EQ(nodes[count - 1], all[t]);
            double sum = 0;
            // A route of count nodes has count - 1 links; links[i] leads from nodes[i] to nodes[i
            // + 1].
            for (int32_t i = 0; i + 1 < count; ++i) {
                // Each grid link has its own id: it must join the two nodes
                // in a direction it may be travelled.
                const std::size_t k = static_cast<std::size_t>(links[i] - 100);
                // An id below 100 would wrap to a huge unsigned index, so this one check catches
                // ids on both sides of the range before the arrays are read.
                ASSERT_LT(k, f.grid.ids.size());
                const bool forward = f.grid.tails[k] == nodes[i] && f.grid.heads[k] == nodes[i + 1];
                const bool backward = f.grid.heads[k] == nodes[i] && f.grid.tails[k] == nodes[i + 1];
                // Direction 0 allows both ways and 1 only from tail to head, so a one-way street
                // used backwards fails here.
                EXPECT_TRUE((forward && f.grid.directions[k] >= 0) ||
                            (backward && f.grid.directions[k] <= 0));
                sum += f.grid.lengths[k];
            }
            // Adding up the lengths of the links named ties the route to the distance: a valid but
            // longer path would pass the checks above and fail this one.
            EXPECT_EQ(sum, expected);
            // Every part of a shortest route is one: stp's distance at each node.
            std::vector<double> at(static_cast<std::size_t>(count));
            int32_t again = 0;
            ASSERT_EQ(x.viapath_hierarchy_route_distances(f.h, all[s], all[t], at.data(), count,
                                                          &again),
                      VIAPATH_OK);
            ASSERT_EQ(again, count);
            for (int32_t i = 0; i < count; ++i)
                EXPECT_EQ(at[static_cast<std::size_t>(i)], stpDistance(x, f.net, nodes[i]));
        }
    }
}

TEST(ExtHierarchy, RouteSizeProtocolAndBadArguments) {
    Fixture f;
    ASSERT_TRUE(f.open());
    const ExtLibrary& x = f.x;
    int32_t count = -1;
    double d = 0;
    // With no room and null arrays the call only asks for the size. From corner to corner that is
    // at least 27 nodes, since 26 steps are needed.
    EXPECT_EQ(x.viapath_hierarchy_route(f.h, 1, 196, &d, nullptr, nullptr, 0, &count),
              VIAPATH_MORE_ROOM);
    ASSERT_GT(count, 1);
    std::vector<int32_t> nodes(count), links(count);
    // One place too few is refused, and count is written again with the full size; the next call
    // relies on that when it passes count as its room.
    EXPECT_EQ(x.viapath_hierarchy_route(f.h, 1, 196, &d, nodes.data(), links.data(), count - 1,
                                        &count),
              VIAPATH_MORE_ROOM);
    EXPECT_EQ(x.viapath_hierarchy_route(f.h, 1, 196, &d, nodes.data(), links.data(), count,
                                        &count),
              VIAPATH_OK);
    std::vector<double> at(static_cast<std::size_t>(count));
    int32_t needed = 0;
    EXPECT_EQ(x.viapath_hierarchy_route_distances(f.h, 1, 196, at.data(), count - 1, &needed),
              VIAPATH_MORE_ROOM);
    EXPECT_EQ(needed, count);
    // A null array is refused once the room is above zero; together with room 0, as in the first
    // call, it is a plain question about the size.
    EXPECT_EQ(x.viapath_hierarchy_route_distances(f.h, 1, 196, nullptr, 1, &needed),
              VIAPATH_E_ARGUMENT);
    // From a node to itself the route is that single node with no link, so room for one is enough.
    EXPECT_EQ(x.viapath_hierarchy_route(f.h, 5, 5, &d, nodes.data(), links.data(), 1, &count),
              VIAPATH_OK);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(d, 0.0);
    EXPECT_EQ(x.viapath_hierarchy_distance(f.h, 1, 123456, &d), VIAPATH_E_NO_NODE);
    EXPECT_STRNE(x.viapath_last_error(), "");
    EXPECT_EQ(x.viapath_hierarchy_distance(nullptr, 1, 2, &d), VIAPATH_E_ARGUMENT);
    EXPECT_EQ(x.viapath_hierarchy_distance(f.h, 1, 2, nullptr), VIAPATH_E_ARGUMENT);
    const int32_t s = 1;
    EXPECT_EQ(x.viapath_hierarchy_matrix(f.h, &s, 1, &s, 1, -1, &d), VIAPATH_E_ARGUMENT);
    EXPECT_EQ(x.viapath_hierarchy_matrix(f.h, &s, -1, &s, 1, 1, &d), VIAPATH_E_ARGUMENT);
    viapath_hierarchy* none = reinterpret_cast<viapath_hierarchy*>(1);
    EXPECT_EQ(x.viapath_hierarchy_build(nullptr, 1, nullptr, nullptr, &none), VIAPATH_E_ARGUMENT);
}

TEST(ExtHierarchy, ChangeMakesItStaleAndFilesAreChecked) {
    Fixture f;
    ASSERT_TRUE(f.open());
    const ExtLibrary& x = f.x;
    TempPath file("hierarchy.ch");
    ASSERT_EQ(x.viapath_hierarchy_save(f.h, file.c_str()), VIAPATH_OK);
    viapath_hierarchy* loaded = nullptr;
    ASSERT_EQ(x.viapath_hierarchy_load(f.net, file.c_str(), &loaded), VIAPATH_OK);
    double a = 0, b = 0;
    ASSERT_EQ(x.viapath_hierarchy_distance(f.h, 1, 150, &a), VIAPATH_OK);
    ASSERT_EQ(x.viapath_hierarchy_distance(loaded, 1, 150, &b), VIAPATH_OK);
    EXPECT_EQ(a, b);
    x.viapath_hierarchy_destroy(loaded);

    // The same links in another network: accepted; other links: refused.
    viapath_network* twin = x.viapath_network_create();
    ASSERT_EQ(addGrid(x, twin, f.grid), VIAPATH_OK);
    // Loading goes by the links and not by the handle, so a file saved from one network serves
    // another filled alike.
    ASSERT_EQ(x.viapath_hierarchy_load(twin, file.c_str(), &loaded), VIAPATH_OK);
    x.viapath_hierarchy_destroy(loaded);
    viapath_network* other = x.viapath_network_create();
    // Seed 6 gives the same node and link ids, but other lengths and directions, so the refusal
    // cannot rest on ids alone.
    ASSERT_EQ(addGrid(x, other, makeGrid(14, 6)), VIAPATH_OK);
    // A marker that is not null shows that the failed load really writes null instead of leaving
    // the pointer as it was. It is not dereferenced.
    loaded = reinterpret_cast<viapath_hierarchy*>(1);
    EXPECT_EQ(x.viapath_hierarchy_load(other, file.c_str(), &loaded), VIAPATH_E_STALE);
    EXPECT_EQ(loaded, nullptr);
    EXPECT_STRNE(x.viapath_last_error(), "");

    // After a change: every query stale, and the old file too.
    ASSERT_EQ(x.viapath_net_ins_link(f.net, 7777, 1, 2, 0.5, 0), 1);
    EXPECT_EQ(x.viapath_hierarchy_distance(f.h, 1, 150, &a), VIAPATH_E_STALE);
    int32_t count;
    EXPECT_EQ(x.viapath_hierarchy_route(f.h, 1, 2, &a, nullptr, nullptr, 0, &count),
              VIAPATH_E_STALE);
    // With zero targets there is nothing to compute, and the call still reports that the hierarchy
    // is stale. The address of count merely serves as a pointer that is not null.
    EXPECT_EQ(x.viapath_hierarchy_one_to_many(f.h, 1, &count, 0, &a), VIAPATH_E_STALE);
    EXPECT_EQ(x.viapath_hierarchy_matches_stp(f.h), VIAPATH_E_STALE);
    // The refused save must leave the old file as it was: its bytes are read below and have to
    // load into the twin.
    EXPECT_EQ(x.viapath_hierarchy_save(f.h, file.c_str()), VIAPATH_E_STALE);
    EXPECT_EQ(x.viapath_hierarchy_load(f.net, file.c_str(), &loaded), VIAPATH_E_STALE);

    // Damaged, cut short, not a hierarchy at all, missing.
    std::vector<unsigned char> bytes;
    {
        std::FILE* in = std::fopen(file.c_str(), "rb");
        ASSERT_NE(in, nullptr);
        for (int c; (c = std::fgetc(in)) != EOF;) bytes.push_back(static_cast<unsigned char>(c));
        std::fclose(in);
    }
    // Loads the given bytes against the twin, whose links match the file. A refusal therefore
    // comes from the content and not from a different network.
    auto loadBytes = [&](const std::vector<unsigned char>& content) {
        TempPath damaged("damaged.ch");
        std::FILE* out = std::fopen(damaged.c_str(), "wb");
        std::fwrite(content.data(), 1, content.size(), out);
        std::fclose(out);
        viapath_hierarchy* got = nullptr;
        const int status = x.viapath_hierarchy_load(twin, damaged.c_str(), &got);
        x.viapath_hierarchy_destroy(got);
        return status;
    };
    // The undamaged copy has to pass first, or the refusals below would prove nothing.
    EXPECT_EQ(loadBytes(bytes), VIAPATH_OK);
    std::vector<unsigned char> flipped = bytes;
    // A single flipped bit in the middle of the file has to be noticed, not only damage to its
    // start or its length.
    flipped[flipped.size() / 2] ^= 0x10;
    EXPECT_EQ(loadBytes(flipped), VIAPATH_E_FORMAT);
    EXPECT_EQ(loadBytes(std::vector<unsigned char>(bytes.begin(), bytes.end() - 3)),
              VIAPATH_E_FORMAT);
    std::vector<unsigned char> longer = bytes;
    // Extra bytes at the end are refused as well, so the length has to match exactly.
    longer.push_back(0);
    EXPECT_EQ(loadBytes(longer), VIAPATH_E_FORMAT);
    EXPECT_EQ(loadBytes({'h', 'e', 'l', 'l', 'o'}), VIAPATH_E_FORMAT);
    EXPECT_EQ(x.viapath_hierarchy_load(twin, "/nonexistent/dir/x.ch", &loaded), VIAPATH_E_IO);
    x.viapath_network_destroy(twin);
    x.viapath_network_destroy(other);
}

// Asks to stop by returning 1 from its second call on. The counter lives with the caller and
// arrives through user; a call with done above total is not counted and so would upset the
// expected number.
int VIAPATH_CALL stopAtSecond(void* user, int32_t done, int32_t total) {
    int& calls = *static_cast<int*>(user);
    return done <= total && ++calls >= 2 ? 1 : 0;
}

TEST(ExtHierarchy, CancelledBuildLeavesNothing) {
    Fixture f;
    ASSERT_TRUE(f.open());
    int calls = 0;
    viapath_hierarchy* h = reinterpret_cast<viapath_hierarchy*>(1);
    EXPECT_EQ(f.x.viapath_hierarchy_build(f.net, 1, stopAtSecond, &calls, &h),
              VIAPATH_E_CANCELLED);
    EXPECT_EQ(h, nullptr);
    // Exactly two calls: after the request to stop, the callback is not called again. The null
    // handle above shows that nothing half built is handed out.
    EXPECT_EQ(calls, 2);
}

// A progress callback that tries to change the network under its own build.
struct ReEntry {
    const ExtLibrary* x;
    viapath_network* net;
    int status = 0;
};

// Ignores the progress numbers and returns 0 so that the build goes on; the status kept is that of
// the latest attempt to insert.
int VIAPATH_CALL insertDuringBuild(void* user, int32_t, int32_t) {
    ReEntry& r = *static_cast<ReEntry*>(user);
    r.status = r.x->viapath_net_ins_link(r.net, 5555, 1, 2, 0.5, 0);
    return 0;
}

TEST(ExtHierarchy, CallbackCannotChangeTheNetworkUnderItsBuild) {
    Fixture f;
    ASSERT_TRUE(f.open());
    ReEntry r{&f.x, f.net};
    viapath_hierarchy* h = nullptr;
    ASSERT_EQ(f.x.viapath_hierarchy_build(f.net, 2, insertDuringBuild, &r, &h), VIAPATH_OK);
    EXPECT_EQ(r.status, 0);  // InsLink's failure value: refused, nothing stored
    double d = -1;
    // Success here, where a changed network would give the stale status, confirms that the
    // attempted insertions left the network as it was.
    EXPECT_EQ(f.x.viapath_hierarchy_distance(h, 1, 2, &d), VIAPATH_OK);
    f.x.viapath_hierarchy_destroy(h);
}

TEST(ExtHierarchy, ThreadsQueryOneHierarchyAtOnce) {
    Fixture f;
    ASSERT_TRUE(f.open());
    const ExtLibrary& x = f.x;
    // Worked out on one thread beforehand, so the threads compare with answers that were found
    // without any concurrency. The entry for target t is at t - 1.
    std::vector<double> expected(f.grid.nodes);
    for (int32_t t = 1; t <= f.grid.nodes; ++t)
        ASSERT_EQ(x.viapath_hierarchy_distance(f.h, 3, t, &expected[t - 1]), VIAPATH_OK);
    // One counter per thread: no two threads write the same element, so no lock is needed.
    std::vector<int> wrong(4, 0);
    std::vector<std::thread> threads;
    for (int k = 0; k < 4; ++k)
        threads.emplace_back([&, k] {
            // Twenty rounds over 196 targets make 3920 queries per thread, all with the same
            // source, so that the calls overlap heavily.
            for (int round = 0; round < 20; ++round)
                for (int32_t t = 1; t <= f.grid.nodes; ++t) {
                    double d = -1;
                    wrong[k] += x.viapath_hierarchy_distance(f.h, 3, t, &d) != VIAPATH_OK ||
                                d != expected[t - 1];
                }
        });
    // The counters may be read only once all threads have ended; the joins also keep the captured
    // locals alive for as long as the threads use them.
    for (std::thread& t : threads) t.join();
    for (int k = 0; k < 4; ++k) EXPECT_EQ(wrong[k], 0);
}

}  // namespace
}  // namespace viapath
