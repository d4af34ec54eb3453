// Running out of memory in the files: loading a topology file and setting up
// and running a table export, with the k-th allocation (on any thread) and
// every later one failing, for every k until the operation runs through.
//
// After each failed attempt: no exception and no crash, the result the
// headers promise (a load gives false and stores nothing; an export gives
// false with whole rows only, or true with the whole table when the failure
// only cost a helper thread or a line of the view), the network exactly as
// before, and the library fully usable: the next run without failures gives
// what the reference model gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>

#include "engine/search_room.h"
#include "files/export_dialog.h"
#include "files/table_export.h"
#include "files/topology_reader.h"
#include "unit/support/alloc_faults.h"
#include "unit/files/scripted_view.h"
#include "unit/support/files_test_support.h"
#include "unit/support/model_comparison.h"
#include "unit/support/reference_model.h"


namespace viapath {
namespace {

using namespace testing_files;

constexpr long kMaxAttempts = 20000;

// Links over node ids -n/2..n (never 0), with ties, parallel links,
// self-loops, every direction and now and then a direction that is refused.
std::vector<Link> randomLinks(unsigned seed, int count, int n) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> node(-n / 2, n), len(0, 4), dir(-1, 1), bad(0, 19);
    std::vector<Link> links;
    for (int i = 0; i < count; ++i) {
        int a = node(rng), b = node(rng);
        if (a == 0) a = n + 1;
        if (b == 0) b = n + 2;
        links.push_back({static_cast<std::int32_t>(seed * 100000 + i), a, b,
                         static_cast<double>(len(rng)) + 0.25, bad(rng) == 0 ? 2 : dir(rng)});
    }
    return links;
}

void insertAll(Engine& e, reference::Engine& model, const std::vector<Link>& links) {
    for (const Link& l : links) {
        e.insLink(l.linkId, l.nodeA, l.nodeB, l.length, l.direction);
        model.insLink(l.linkId, l.nodeA, l.nodeB, l.length, l.direction);
    }
}

// The stored network, the last results and the via list; LinkID of every
// pair only for small networks.
std::string difference(const Engine& e, const reference::Engine& model) {
    const std::vector<std::int32_t> ids = reference::modelNodeIds(model);
    std::string d = reference::compareNetworks(e, model);
    if (d.empty()) d = reference::compareAnswers(e, model, ids);
    if (d.empty() && ids.size() <= 60) d = reference::compareLinkIds(e, model, ids);
    return d;
}

// A search and a ranking on both, then everything compared.
std::string usableDifference(Engine& e, reference::Engine& model) {
    const std::vector<std::int32_t> ids = reference::modelNodeIds(model);
    const std::int32_t s = ids.front(), t = ids[ids.size() / 2];
    if (e.stp(t) != model.stp(t)) return "stp differs";
    if (e.stps(s, t) != model.stps(s, t)) return "stps differs";
    return difference(e, model);
}

struct Loader {
    const char* name;
    // 1 loaded, 0 refused for want of memory, -1 any other outcome.
    int (*load)(Engine&, const char*);
};

const Loader kLoaders[] = {
    {"loadTopologyFile",
     [](Engine& e, const char* path) {
         const TopologyLoad r = loadTopologyFile(e.network(), path);
         return r == TopologyLoad::kLoaded ? 1 : r == TopologyLoad::kOutOfMemory ? 0 : -1;
     }},
    {"readTopologyFile",
     [](Engine& e, const char* path) { return readTopologyFile(e.network(), path) ? 1 : 0; }},
    {"readTopologyFile with the searches' room (ReadTopoFile)",
     [](Engine& e, const char* path) {
         SearchRoom room(e);
         return readTopologyFile(e.network(), path, &room) ? 1 : 0;
     }},
};

struct FileCase {
    const char* name;
    int records;
    int nodes;
};

const FileCase kFiles[] = {{"a few records", 7, 6}, {"a few thousand records", 3000, 1500}};

long readerFailures = 0;
long exportFailures = 0;

TEST(FaultsOutOfMemory, TopologyFileLoadsAllOrNothing) {
    for (const FileCase& file : kFiles) {
        for (const Loader& loader : kLoaders) {
            SCOPED_TRACE(std::string(file.name) + ", " + loader.name);
            Engine e;
            reference::Engine model;
            // A network that is already there, with search results and a
            // via list that a load must leave alone.
            insertAll(e, model, randomLinks(1, 40, file.nodes));
            const std::vector<std::int32_t> before = reference::modelNodeIds(model);
            ASSERT_EQ(e.stps(before.front(), before.back()), model.stps(before.front(), before.back()));
            ASSERT_EQ(e.stp(before[1]), model.stp(before[1]));

            // New nodes beside the existing ones, so that the load must grow
            // the node index and both graphs.
            const std::vector<Link> records = randomLinks(2, file.records, 3 * file.nodes);
            TempPath path("oom_topology");
            // The node count is read and ignored.
            writeBytes(path.c_str(),
                       topologyBytes(records, static_cast<std::int32_t>(records.size()), 12345));

            long failures = 0;
            for (long k = 0;; ++k) {
                ASSERT_LT(k, kMaxAttempts) << "never completes";
                alloc_faults::arm(k);
                const int result = loader.load(e, path.c_str());
                const bool failed = alloc_faults::disarm();
                if (!failed) {
                    ASSERT_EQ(result, 1) << "after " << k << " allocations";
                    break;
                }
                ++failures;
                ASSERT_EQ(result, 0) << "allocation " << k << " failing";
                ASSERT_EQ(difference(e, model), "") << "allocation " << k << " failing";
            }
            for (const Link& l : records)
                model.insLink(l.linkId, l.nodeA, l.nodeB, l.length, l.direction);
            EXPECT_EQ(difference(e, model), "") << "the completed load";
            insertAll(e, model, randomLinks(3, 5, file.nodes));
            EXPECT_EQ(usableDifference(e, model), "") << "afterwards";
            EXPECT_GE(failures, 2);  // at least the record buffer and a graph's growth
            readerFailures += failures;
            std::printf("[ faults   ] %s, %s: %ld allocation failures injected\n", file.name,
                        loader.name, failures);
        }
    }
    std::printf("[ faults   ] reader: %ld allocation failures injected in all\n", readerFailures);
}

// A file that loaded leaves room for the searches: with every allocation
// refused afterwards, stp and stps of its nodes still succeed and agree with
// the model. Without the room the same searches fail, which is what a host
// would read as "no such node".
TEST(FaultsOutOfMemory, SearchesAfterALoadedFileNeedNoAllocation) {
    const std::vector<Link> records = randomLinks(5, 3000, 1500);
    TempPath path("room_topology");
    writeBytes(path.c_str(), topologyBytes(records, static_cast<std::int32_t>(records.size())));
    reference::Engine model;
    for (const Link& l : records) model.insLink(l.linkId, l.nodeA, l.nodeB, l.length, l.direction);
    const std::vector<std::int32_t> ids = reference::modelNodeIds(model);
    const std::int32_t s = ids[ids.size() / 3], t = ids[2 * ids.size() / 3];
    for (const bool withRoom : {true, false}) {
        SCOPED_TRACE(withRoom ? "with the room" : "without it");
        Engine e;
        SearchRoom room(e);
        ASSERT_TRUE(readTopologyFile(e.network(), path.c_str(), withRoom ? &room : nullptr));
        alloc_faults::arm(0);
        const bool stpDone = e.stp(s);
        const bool stpsDone = e.stps(s, t);
        alloc_faults::disarm();
        if (!withRoom) {
            EXPECT_FALSE(stpDone && stpsDone) << "the searches found room they were not given";
            continue;
        }
        ASSERT_TRUE(stpDone);
        ASSERT_TRUE(stpsDone);
        ASSERT_EQ(model.stps(s, t), true);
        EXPECT_EQ(difference(e, model), "");
    }
}

// The table as the reference model gives it, sources and columns ascending.
std::vector<unsigned char> modelTable(reference::Engine& model, int mode) {
    const std::vector<std::int32_t> ids = reference::modelNodeIds(model);
    std::vector<unsigned char> out;
    for (std::int32_t s : ids) {
        model.stp(s);
        for (std::int32_t n : ids) mode == 0 ? putInt32(out, model.pi(n, 1)) : putDouble(out, model.pv(n, 1));
    }
    return out;
}

bool wholeRowsOf(const std::vector<unsigned char>& bytes, const std::vector<unsigned char>& table,
                 std::size_t rowBytes) {
    return bytes.size() % rowBytes == 0 && bytes.size() <= table.size() &&
           std::equal(bytes.begin(), bytes.end(), table.begin());
}

TEST(FaultsOutOfMemory, TableExportFailsCleanly) {
    Engine e;
    reference::Engine model;
    insertAll(e, model, randomLinks(4, 110, 40));
    const std::size_t n = reference::modelNodeIds(model).size();
    for (int mode : {0, 1}) {
        const std::vector<unsigned char> table = modelTable(model, mode);
        const std::size_t rowBytes = n * (mode == 0 ? 4 : 8);
        for (unsigned threads : {1u, 4u}) {
            SCOPED_TRACE("mode " + std::to_string(mode) + ", threads " + std::to_string(threads));
            long failures = 0, falseResults = 0;
            for (long k = 0;; ++k) {
                ASSERT_LT(k, kMaxAttempts) << "never completes";
                TempPath path("oom_table");
                bool result;
                {
                    ScriptedView view;
                    alloc_faults::arm(k);
                    result = saveStpFileWithView(e.network(), e.forwardResults(), path.c_str(), mode, view, ExportOptions{threads});
                    // The view's log is freed while still armed, as a host's
                    // dialog would be.
                }
                const bool failed = alloc_faults::disarm();
                const std::vector<unsigned char> bytes = readBytes(path.c_str());
                if (!failed) {
                    ASSERT_TRUE(result) << "after " << k << " allocations";
                    ASSERT_TRUE(bytes == table);
                    break;
                }
                ++failures;
                if (result) {
                    ASSERT_TRUE(bytes == table) << "true with allocation " << k << " failing";
                } else {
                    ++falseResults;
                    ASSERT_TRUE(wholeRowsOf(bytes, table, rowBytes))
                        << bytes.size() << " bytes with allocation " << k << " failing";
                }
                ASSERT_EQ(reference::compareNetworks(e, model), "") << "allocation " << k;
                // Fully usable: the same export without failures.
                ScriptedView again;
                ASSERT_TRUE(saveStpFileWithView(e.network(), e.forwardResults(), path.c_str(), mode, again, ExportOptions{threads}))
                    << "after allocation " << k << " failed";
                ASSERT_TRUE(readBytes(path.c_str()) == table);
            }
            EXPECT_GT(failures, 10);
            EXPECT_GT(falseResults, 0);
            exportFailures += failures;
            std::printf("[ faults   ] export of %zu nodes, mode %d, %u threads: %ld allocation "
                        "failures injected, %ld of them gave false\n",
                        n, mode, threads, failures, falseResults);
        }
    }
    EXPECT_EQ(usableDifference(e, model), "");
    std::printf("[ faults   ] export: %ld allocation failures injected in all\n", exportFailures);
}

}  // namespace
}  // namespace viapath
