// Calls back into the library from inside a call: from a matrix's row
// callback and from a table export's progress callback. On the network the
// outer call is using every call is refused (VIAPATH_E_BUSY, the nine their
// failure value) and the outer call goes on as if nothing happened; on
// another network it is served. A change while another thread's call reads
// the network is refused the same way.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "unit/support/ext_library.h"
#include "unit/support/files_test_support.h"

namespace viapath {
namespace {

using testing_ext::ExtLibrary;
using testing_files::TempPath;
using testing_files::topologyBytes;
using testing_files::writeBytes;

// A chain 1 - 2 - ... - n of unit links, and a file of a second chain that
// would grow the network to many times its size.
constexpr int kChain = 200;

void buildChain(const ExtLibrary& x, viapath_network* net, int first, int count) {
    for (int i = 0; i < count; ++i)
        ASSERT_TRUE(x.viapath_net_ins_link(net, first + i, first + i, first + i + 1, 1.0, 0));
}

// Runs `inner` from inside every row of a matrix on `net` (all sources to
// nodes 1 and kChain, on 2 threads) and checks that the rows are the chain's.
struct RowProbe {
    const ExtLibrary* x;
    std::function<void(int32_t row)> inner;
    int rows = 0;
    bool rowsRight = true;
};

int VIAPATH_CALL probeRow(void* user, int32_t row, const float* cells) {
    auto* p = static_cast<RowProbe*>(user);
    p->inner(row);
    ++p->rows;
    const float toFirst = static_cast<float>(row), toLast = static_cast<float>(kChain - 1 - row);
    p->rowsRight = p->rowsRight && cells[0] == toFirst && cells[1] == toLast;
    return 0;
}

void matrixWith(const ExtLibrary& x, viapath_network* net, std::function<void(int32_t)> inner) {
    std::vector<int32_t> sources;
    for (int n = 1; n <= kChain; ++n) sources.push_back(n);
    const int32_t targets[] = {1, kChain};
    RowProbe probe{&x, std::move(inner)};
    ASSERT_EQ(
        x.viapath_net_matrix_rows(net, sources.data(), kChain, targets, 2, 2, probeRow, &probe),
        VIAPATH_OK)
        << x.viapath_last_error();
    EXPECT_EQ(probe.rows, kChain);
    EXPECT_TRUE(probe.rowsRight);
}

// The files the calls read (a topology file) and write (a table).
struct Files {
    const char* topology;
    const char* table;
};

// Every call on a network, as (name, result, expected refusal).
struct Reentry {
    const char* name;
    std::function<double(const ExtLibrary&, viapath_network*, const Files&)> call;
    double refused;
};

std::vector<Reentry> everyCall() {
    static const int32_t one[] = {1};
    static const double at[] = {0.0};
    static float cell;
    static int32_t out;
    static double dx, dy;
    const auto rowFn = [](void*, int32_t, const float*) { return 0; };
    using X = const ExtLibrary&;
    using N = viapath_network*;
    using F = const Files&;
    const double busy = VIAPATH_E_BUSY;
    return {
        {"InsLink", [](X x, N n, F) { return x.viapath_net_ins_link(n, 900, 1, 2, 1.0, 0); }, 0},
        {"ReadTopoFile", [](X x, N n, F f) { return x.viapath_net_read_topo_file(n, f.topology); },
         0},
        {"stp", [](X x, N n, F) { return x.viapath_net_stp(n, 1); }, 0},
        {"stps", [](X x, N n, F) { return x.viapath_net_stps(n, 1, 2); }, 0},
        {"pi", [](X x, N n, F) { return x.viapath_net_pi(n, 2, 1); }, -2},
        {"pv", [](X x, N n, F) { return x.viapath_net_pv(n, 2, 1); }, -1},
        {"LinkID", [](X x, N n, F) { return x.viapath_net_link_id(n, 1, 2, 1); }, -1},
        {"PosToID", [](X x, N n, F) { return x.viapath_net_pos_to_id(n, 1, 2); }, -1},
        {"SaveStpFile", [](X x, N n, F f) { return x.viapath_net_save_stp_file(n, f.table, 1); },
         0},
        {"add_links",
         [](X x, N n, F) { return x.viapath_network_add_links(n, one, one, one, at, one, 1); },
         busy},
        {"has_node", [](X x, N n, F) { return x.viapath_net_has_node(n, 1); }, busy},
        {"tree_link", [](X x, N n, F) { return x.viapath_net_tree_link(n, 2, &out); }, busy},
        {"matrix_rows",
         [rowFn](X x, N n, F) {
             return x.viapath_net_matrix_rows(n, one, 1, one, 1, 1, rowFn, nullptr);
         },
         busy},
        {"matrix", [](X x, N n, F) { return x.viapath_net_matrix(n, one, 1, one, 1, 1, &cell); },
         busy},
        {"within",
         [](X x, N n, F) {
             return x.viapath_net_within(n, 1, 5.0, nullptr, nullptr, nullptr, nullptr, 0, &out);
         },
         busy},
        {"save_table",
         [](X x, N n, F f) { return x.viapath_net_save_table(n, f.table, 1, 1, nullptr, nullptr); },
         busy},
        {"set_coords", [](X x, N n, F) { return x.viapath_net_set_coords(n, one, at, at, 1, 0); },
         busy},
        {"load_coords", [](X x, N n, F f) { return x.viapath_net_load_coords(n, f.topology); },
         busy},
        {"node_coords", [](X x, N n, F) { return x.viapath_net_node_coords(n, 1, &dx, &dy); },
         busy},
        {"nearest_node", [](X x, N n, F) { return x.viapath_net_nearest_node(n, 0, 0, &out, &dx); },
         busy},
        {"read_topology",
         [](X x, N n, F f) { return x.viapath_net_read_topology(n, f.topology, nullptr); }, busy},
    };
}

// The fault this guards against: the file grows the network (and moves its
// search arrays) while the matrix's helper threads search it.
TEST(Reentry, ReadTopoFileFromARowCallbackIsRefused) {
    ExtLibrary x;
    ASSERT_TRUE(x.open());
    viapath_network* d = x.viapath_default_network();
    buildChain(x, d, 1, kChain - 1);
    std::vector<testing_files::Link> big;
    for (int i = 0; i < 20000; ++i) big.push_back({i, 10000 + i, 10001 + i, 1.0, 0});
    TempPath file("reentry_topo");
    writeBytes(file.c_str(), topologyBytes(big, static_cast<int32_t>(big.size())));
    int refused = 0;
    matrixWith(x, d, [&](int32_t) { refused += x.ReadTopoFile(file.c_str()) == 0; });
    EXPECT_EQ(refused, kChain);
    EXPECT_EQ(x.viapath_has_node(10000), 0) << "nothing loaded";
    EXPECT_TRUE(x.ReadTopoFile(file.c_str())) << "served once the matrix is over";
    EXPECT_EQ(x.viapath_has_node(10000), 1);
}

TEST(Reentry, EveryCallOnTheSameNetworkIsRefusedAndAnotherNetworkIsServed) {
    ExtLibrary x;
    ASSERT_TRUE(x.open());
    viapath_network* mine = x.viapath_network_create();
    viapath_network* other = x.viapath_network_create();
    buildChain(x, mine, 1, kChain - 1);
    buildChain(x, other, 1, kChain - 1);
    TempPath topology("reentry_any"), table("reentry_any_table");
    writeBytes(topology.c_str(), topologyBytes({{1, 1, 2, 1.0, 0}}, 1));
    const Files files{topology.c_str(), table.c_str()};
    for (const Reentry& r : everyCall()) {
        matrixWith(x, mine, [&](int32_t row) {
            if (row % 50 != 0) return;
            EXPECT_EQ(r.call(x, mine, files), r.refused) << r.name;
            if (r.refused == VIAPATH_E_BUSY) {
                EXPECT_NE(std::string(x.viapath_last_error()).find("busy"), std::string::npos)
                    << r.name << ": " << x.viapath_last_error();
            }
            EXPECT_NE(r.call(x, other, files), r.refused) << r.name << " elsewhere";
        });
    }
    x.viapath_network_destroy(mine);
    x.viapath_network_destroy(other);
}

int VIAPATH_CALL progressProbe(void* user, int32_t, int32_t) {
    (*static_cast<std::function<void()>*>(user))();
    return 0;
}

TEST(Reentry, TheTableExportsProgressCallbackIsRefusedToo) {
    ExtLibrary x;
    ASSERT_TRUE(x.open());
    viapath_network* d = x.viapath_default_network();
    buildChain(x, d, 1, 50);
    ASSERT_TRUE(x.stp(1));
    TempPath table("reentry_table"), file("reentry_small");
    writeBytes(file.c_str(), topologyBytes({{1, 1, 2, 1.0, 0}}, 1));
    int calls = 0;
    std::function<void()> inner = [&] {
        ++calls;
        EXPECT_EQ(x.InsLink(77, 1, 2, 1.0, 0), 0);
        EXPECT_EQ(x.stp(3), 0);
        float cell = 0;
        const int32_t one[] = {1};
        EXPECT_EQ(x.viapath_matrix(one, 1, one, 1, 1, &cell), VIAPATH_E_BUSY);
        EXPECT_EQ(x.viapath_read_topology(file.c_str(), nullptr), VIAPATH_E_BUSY);
    };
    ASSERT_EQ(x.viapath_save_table(table.c_str(), 1, 2, progressProbe, &inner), VIAPATH_OK)
        << x.viapath_last_error();
    EXPECT_EQ(calls, 51);
    EXPECT_EQ(x.viapath_has_node(1), 1);
    ASSERT_TRUE(x.stp(1));
    EXPECT_EQ(x.pv(51, 1), 50.0) << "the refused InsLink stored nothing";
    EXPECT_EQ(x.LinkID(1, 2, 1), 1);
}

// While one thread's matrix waits inside its callback, another thread may
// read the same network but not change it.
TEST(Reentry, AChangeWhileAnotherThreadReadsIsRefused) {
    ExtLibrary x;
    ASSERT_TRUE(x.open());
    viapath_network* net = x.viapath_network_create();
    buildChain(x, net, 1, kChain - 1);
    std::mutex m;
    std::condition_variable cv;
    bool inside = false, release = false;
    std::thread reader([&] {
        matrixWith(x, net, [&](int32_t row) {
            if (row != 0) return;
            std::unique_lock<std::mutex> lock(m);
            inside = true;
            cv.notify_all();
            cv.wait(lock, [&] { return release; });
        });
    });
    {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return inside; });
    }
    const int32_t one[] = {5}, twoWay[] = {0};
    const double at[] = {1.0};
    EXPECT_EQ(x.viapath_net_ins_link(net, 900, 1, 2, 1.0, 0), 0);
    EXPECT_EQ(x.viapath_network_add_links(net, one, one, one, at, twoWay, 1), VIAPATH_E_BUSY);
    EXPECT_EQ(x.viapath_net_set_coords(net, one, at, at, 1, 0), VIAPATH_E_BUSY);
    float cell = -1;
    const int32_t ends[] = {1, kChain};
    EXPECT_EQ(x.viapath_net_matrix(net, ends, 1, ends + 1, 1, 1, &cell), VIAPATH_OK);
    EXPECT_EQ(cell, kChain - 1.0f);
    EXPECT_EQ(x.viapath_net_has_node(net, 3), 1);
    {
        std::lock_guard<std::mutex> lock(m);
        release = true;
    }
    cv.notify_all();
    reader.join();
    EXPECT_EQ(x.viapath_network_add_links(net, one, one, one, at, twoWay, 1), VIAPATH_OK);
    x.viapath_network_destroy(net);
}

}  // namespace
}  // namespace viapath
