// The table export's logic behind a scripted view: cells, percentages, the
// button and its flags, cancel, failures and threads.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <optional>
#include <thread>

#include "files/export_dialog.h"
#include "files/table_export.h"
#include "jobs/table_rows.h"
#include "jobs/thread_count.h"
#include "platform/win32/resource.h"
#include "unit/support/alloc_faults.h"
#include "unit/files/scripted_view.h"
#include "unit/support/files_test_support.h"

namespace viapath {
namespace {

using namespace testing_files;

constexpr double kUnreachedWidened = VIAPATH_UNREACHED;

// The dialog resource's button is the one the export's commands name; checked
// here so that every build, not only the Windows one, holds the two together.
static_assert(VIAPATH_IDC_BUTTON == kExportButtonId, "the export's button is the dialog's");

struct Export {
    bool result;
    std::vector<unsigned char> bytes;
    bool fileExists;
};

Export run(Engine& e, int mode, ScriptedView& view, unsigned threads = 0) {
    TempPath path("stp");
    const bool result = saveStpFileWithView(e.network(), e.forwardResults(), path.c_str(), mode, view, ExportOptions{threads});
    return {result, readBytes(path.c_str()), fileExists(path.c_str())};
}

// The table as the engine's own stp and pi/pv give it, source by source.
std::vector<unsigned char> expectedTable(Engine& e, int mode) {
    std::vector<std::int32_t> ids;
    const NodeIds& nodes = e.network().nodes();
    for (std::size_t v = 0; v < nodes.size(); ++v) ids.push_back(nodes.id(v));
    std::sort(ids.begin(), ids.end());
    std::vector<unsigned char> out;
    for (std::int32_t s : ids) {
        e.stp(s);
        for (std::int32_t n : ids) mode == 0 ? putInt32(out, e.pi(n, 1)) : putDouble(out, e.pv(n, 1));
    }
    return out;
}

Engine twoNodeExample() {
    Engine e;
    e.insLink(7, 1, 2, 2.5, 1);
    return e;
}

TEST(TableExportCells, TwoNodeExample) {
    Engine e = twoNodeExample();
    ScriptedView v0, v1;
    const Export m0 = run(e, 0, v0);
    ASSERT_TRUE(m0.result);
    ASSERT_EQ(m0.bytes.size(), 16u);
    EXPECT_EQ(int32At(m0.bytes, 0), 1);
    EXPECT_EQ(int32At(m0.bytes, 1), 1);
    EXPECT_EQ(int32At(m0.bytes, 2), -1);
    EXPECT_EQ(int32At(m0.bytes, 3), 2);

    const Export m1 = run(e, 1, v1);
    ASSERT_TRUE(m1.result);
    ASSERT_EQ(m1.bytes.size(), 32u);
    EXPECT_EQ(doubleAt(m1.bytes, 0), 0.0);
    EXPECT_EQ(doubleAt(m1.bytes, 1), 2.5);
    EXPECT_EQ(doubleAt(m1.bytes, 2), kUnreachedWidened);
    EXPECT_EQ(doubleAt(m1.bytes, 3), 0.0);
}

TEST(TableExportCells, SingleNodeAndNodeZero) {
    Engine single;
    single.insLink(1, 5, 5, 1.0, 1);  // a self-loop: one node
    ScriptedView a, b;
    const Export m0 = run(single, 0, a), m1 = run(single, 1, b);
    ASSERT_EQ(m0.bytes.size(), 4u);
    EXPECT_EQ(int32At(m0.bytes, 0), 5);
    ASSERT_EQ(m1.bytes.size(), 8u);
    EXPECT_EQ(doubleAt(m1.bytes, 0), 0.0);

    // Node 0 gets its own predecessor, like every other node.
    Engine withZero;
    withZero.insLink(1, 0, 3, 1.0, 1);
    withZero.insLink(2, -4, 0, 1.0, 1);
    withZero.stps(-4, 3);  // a via list that a lookup of id 0 would answer from
    ScriptedView c;
    const Export z = run(withZero, 0, c);
    ASSERT_EQ(z.bytes.size(), 36u);
    const std::int32_t table[9] = {-4, -4, 0,    // source -4: columns -4, 0, 3
                                   -1, 0, 0,     // source 0
                                   -1, -1, 3};   // source 3
    for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(int32At(z.bytes, i), table[i]) << i;
}

TEST(TableExportCells, MatchTheEnginesOwnResults) {
    Engine e = randomNetwork(7, 60, 150);
    for (int mode : {0, 1}) {
        ScriptedView v;
        const Export out = run(e, mode, v);
        EXPECT_TRUE(out.result);
        EXPECT_EQ(out.bytes, expectedTable(e, mode)) << "mode " << mode;
    }
}

TEST(TableExportThreads, BytesDoNotDependOnTheThreadCount) {
    Engine e = randomNetwork(11, 300, 900);
    for (int mode : {0, 1}) {
        ScriptedView one;
        const Export reference = run(e, mode, one, 1);
        ASSERT_TRUE(reference.result);
        ASSERT_EQ(reference.bytes.size(), e.network().nodes().size() *
                                              e.network().nodes().size() * (mode == 0 ? 4 : 8));
        for (unsigned threads : {2u, 3u, 8u, 0u}) {
            ScriptedView many;
            const Export out = run(e, mode, many, threads);
            EXPECT_TRUE(out.result);
            EXPECT_TRUE(out.bytes == reference.bytes) << "mode " << mode << " threads " << threads;
        }
    }
}

// Sets (or, with nullptr, removes) an environment variable for the
// object's lifetime.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~ScopedVariable() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// The threads of this process, as the kernel lists them.
int threadsNow() {
    DIR* dir = ::opendir("/proc/self/task");
    if (dir == nullptr) return -1;
    int n = 0;
    while (const dirent* entry = ::readdir(dir)) n += entry->d_name[0] != '.';
    ::closedir(dir);
    return n;
}

TEST(TableExportThreads, TheVariableSetsTheCount) {
    const std::size_t nodes = 1000, arcs = 4000;
    std::optional<ScopedVariable> unset;
    unset.emplace("VIAPATH_THREADS", nullptr);
    const unsigned byDefault = rowThreadCount(0, nodes, arcs, CellKind::kDistance);
    // The table has no rule of its own: the matrices' default, where neither
    // the rows nor the scratch bound it.
    EXPECT_EQ(byDefault, std::min(defaultThreadCount(), 1000u));
    struct Case {
        const char* value;
        unsigned expected;
    } cases[] = {{"1", 1},         {"3", 3},          {"16", 16},        {"1000", 1000},
                 {"1024", 1000},  {"0", byDefault},  {"-2", byDefault}, {"abc", byDefault},
                 {"3x", byDefault}, {"", byDefault}, {" 3", byDefault}, {"1025", 1000},
                 {"1000001", byDefault},
                 {"99999999999", byDefault}};
    for (const Case& c : cases) {
        ScopedVariable set("VIAPATH_THREADS", c.value);
        EXPECT_EQ(rowThreadCount(0, nodes, arcs, CellKind::kDistance), c.expected) << c.value;
        EXPECT_EQ(rowThreadCount(0, 2, 1, CellKind::kPredecessor), std::min(c.expected, 2u)) << c.value;
    }
    ScopedVariable set("VIAPATH_THREADS", "3");
    EXPECT_EQ(rowThreadCount(2, nodes, arcs, CellKind::kDistance), 2u) << "an explicit count wins";
    EXPECT_EQ(rowThreadCount(0, 0, 0, CellKind::kDistance), 1u) << "an empty network";
}

// The bytes an export allocates, as the allocator sees them.
std::atomic<std::size_t> allocatedBytes{0};
void countAllocation(std::size_t bytes) { allocatedBytes.fetch_add(bytes); }

std::size_t bytesOfExport(Engine& e, CellKind kind, unsigned threads) {
    struct Quiet final : TableProgress {
        bool stopRequested() override { return false; }
        void rowsDone(std::size_t, std::size_t) override {}
    } quiet;
    TempPath path("stp");
    allocatedBytes = 0;
    alloc_faults::observe(countAllocation);
    const TableResult r = writeTable(e.network(), e.forwardResults(), path.c_str(),
                                     kind == CellKind::kPredecessor ? 0 : 1, threads, quiet);
    alloc_faults::observe(nullptr);
    EXPECT_EQ(r.outcome, TableOutcome::kComplete);
    return allocatedBytes.load();
}

// `copies` copies of one chain-and-chords network side by side: the nodes
// and arcs grow in exact proportion to the copies.
Engine copiesOfOneNetwork(int copies) {
    Engine e;
    const int nodes = 500;
    for (int c = 0; c < copies; ++c) {
        const int base = c * nodes;
        for (int i = 1; i < nodes; ++i) {
            e.insLink(base + i, base + i, base + i + 1, 1.0 + i % 5, 0);
            e.insLink(copies * nodes + base + i, base + i, base + 1 + (i * 37) % nodes, 3.0, 1);
        }
    }
    return e;
}

// The bound on the helpers against what one helper really takes: the bytes
// an export on three threads allocates beyond one on two, on one and on two
// copies of a network, which tells the part that grows with the network from
// the part that does not. On a network grown so that a helper takes a
// (k + 1/2)-th of the budget, the bound must let k helpers in.
TEST(TableExportThreads, HelpersAreBoundedByTheirScratch) {
    if (sizeof(void*) == 4) {
        EXPECT_EQ(kRowHelperScratchBudget, std::size_t{256} << 20);
    }
    ScopedVariable set("VIAPATH_THREADS", "8");
    Engine one = copiesOfOneNetwork(1), two = copiesOfOneNetwork(2);
    const std::size_t nodes = one.network().nodes().size();
    const std::size_t arcs = one.network().forward().searchForm().arcCount();
    ASSERT_EQ(two.network().nodes().size(), 2 * nodes);
    ASSERT_EQ(two.network().forward().searchForm().arcCount(), 2 * arcs);
    for (CellKind kind : {CellKind::kPredecessor, CellKind::kDistance}) {
        const auto helperBytes = [&](Engine& e) {
            bytesOfExport(e, kind, 1);  // the search form and the results, once
            return static_cast<double>(bytesOfExport(e, kind, 3)) - bytesOfExport(e, kind, 2);
        };
        const double once = helperBytes(one), twice = helperBytes(two);
        const double growing = twice - once, fixed = once - growing;
        // The queue's room, bounded by the arcs or by 1.5 arrivals per node.
        ASSERT_GT(growing, 20.0 * std::min(arcs, nodes + nodes / 2));
        ASSERT_GE(fixed, 0.0);
        for (unsigned k : {1u, 2u, 5u, 8u}) {
            const double budget = static_cast<double>(kRowHelperScratchBudget) / (k + 0.5);
            const double scale = (budget - fixed) / growing;
            const auto n = static_cast<std::size_t>(nodes * scale);
            const auto m = static_cast<std::size_t>(arcs * scale);
            EXPECT_EQ(rowThreadCount(0, n, m, kind), k)
                << k << " helpers of " << growing << " bytes per copy and " << fixed;
        }
        // Arcs beyond any budget on few nodes: the nodes bound the queue, and
        // all eight fit; nodes beyond it leave the worker alone.
        const std::size_t most = std::numeric_limits<std::size_t>::max();
        EXPECT_EQ(rowThreadCount(0, nodes, most, kind), 8u);
        EXPECT_EQ(rowThreadCount(0, kRowHelperScratchBudget, kRowHelperScratchBudget, kind), 1u);
        EXPECT_EQ(rowThreadCount(0, most, most, kind), 1u);
    }
}

TEST(TableExportThreads, AnExportComputesOnTheCountTheVariableSets) {
    Engine e = randomNetwork(17, 400, 1200);
    const int before = threadsNow();
    ASSERT_GT(before, 0);
    struct Case {
        const char* value;
        int helpers;  // threads besides the caller and the worker
    } cases[] = {{"1", 0}, {"2", 2}, {"5", 5}};
    for (const Case& c : cases) {
        ScopedVariable set("VIAPATH_THREADS", c.value);
        ScriptedView v;
        int during = -1;
        v.pressAfter = [&](const std::string& event) {
            if (during < 0 && event.rfind("bar:", 0) == 0) during = threadsNow();
            return false;
        };
        ASSERT_TRUE(run(e, 1, v).result) << c.value;
        EXPECT_EQ(during, before + 1 + c.helpers) << "VIAPATH_THREADS=" << c.value;
    }
}

// Without a dialog the job runs on the calling thread: with VIAPATH_THREADS
// 1 no other thread exists while it writes, with 3 the helpers alone.
TEST(TableExportThreads, TheJobRunsOnTheCallingThread) {
    Engine e = randomNetwork(19, 300, 900);
    const int before = threadsNow();
    ASSERT_GT(before, 0);
    struct Watch final : TableProgress {
        std::thread::id caller = std::this_thread::get_id();
        int during = -1;
        bool elsewhere = false;
        bool stopRequested() override { return false; }
        void rowsDone(std::size_t, std::size_t) override {
            if (during < 0) during = threadsNow();
            elsewhere = elsewhere || std::this_thread::get_id() != caller;
        }
    };
    for (const auto& c : {std::make_pair("1", 0), std::make_pair("3", 3)}) {
        ScopedVariable set("VIAPATH_THREADS", c.first);
        TempPath path("stp");
        Watch watch;
        const TableResult r =
            writeTable(e.network(), e.forwardResults(), path.c_str(), 1, 0, watch);
        ASSERT_EQ(r.outcome, TableOutcome::kComplete) << c.first;
        EXPECT_EQ(watch.during, before + c.second) << "VIAPATH_THREADS=" << c.first;
        EXPECT_FALSE(watch.elsewhere);
        EXPECT_EQ(readBytes(path.c_str()), expectedTable(e, 1));
    }
}

// A network of n nodes 1..n on a chain.
Engine chain(int n) {
    Engine e;
    for (int i = 1; i < n; ++i) e.insLink(i, i, i + 1, 1.0, 1);
    if (n == 1) e.insLink(1, 1, 1, 1.0, 1);
    return e;
}

std::vector<std::string> progressEvents(const std::vector<std::string>& log) {
    std::vector<std::string> out;
    for (const std::string& s : log)
        if (s.rfind("bar:", 0) == 0 || s.rfind("caption:", 0) == 0) out.push_back(s);
    return out;
}

TEST(TableExportProgress, ThreeNodes) {
    Engine e = chain(3);
    for (int mode : {0, 1}) {
        ScriptedView v;
        ASSERT_TRUE(run(e, mode, v).result);
        const std::vector<std::string> expected = {
            "button:Cancel", "bar:33", "caption:Progress 33%", "bar:66", "caption:Progress 66%",
            "bar:100", "caption:Progress 100%", "button:OK", "end:1"};
        EXPECT_EQ(v.log, expected);
    }
}

TEST(TableExportProgress, TwoHundredNodesShowEachPercentOnce) {
    Engine e = chain(200);
    for (int mode : {0, 1}) {
        ScriptedView v;
        ASSERT_TRUE(run(e, mode, v).result);
        std::vector<std::string> expected;
        for (int p = 1; p <= 100; ++p) {
            expected.push_back("bar:" + std::to_string(p));
            expected.push_back("caption:Progress " + std::to_string(p) + "%");
        }
        EXPECT_EQ(progressEvents(v.log), expected);
        EXPECT_EQ(v.log.front(), "button:Cancel");
    }
}

TEST(TableExportModes, OnlyTheLowSixteenBitsCount) {
    Engine e = twoNodeExample();
    ScriptedView r0, r1;
    const auto mode0 = run(e, 0, r0).bytes, mode1 = run(e, 1, r1).bytes;
    struct Case {
        int mode;
        const std::vector<unsigned char>* bytes;  // nullptr: an empty file
    } cases[] = {{65536, &mode0}, {-65536, &mode0}, {65537, &mode1}, {2, nullptr},
                 {-1, nullptr},   {65535, nullptr}, {0x7FFF0002, nullptr}};
    for (const Case& c : cases) {
        ScriptedView v;
        const Export out = run(e, c.mode, v);
        EXPECT_TRUE(out.result) << c.mode;
        EXPECT_TRUE(out.fileExists) << c.mode;
        EXPECT_EQ(out.bytes, c.bytes ? *c.bytes : std::vector<unsigned char>{}) << c.mode;
    }
    ScriptedView v;
    run(e, 2, v);
    EXPECT_EQ(v.log, (std::vector<std::string>{"button:Cancel", "button:OK", "end:1"}));
}

TEST(TableExportModes, EmptyNetwork) {
    Engine e;
    for (int mode : {0, 1}) {
        ScriptedView v;
        const Export out = run(e, mode, v);
        EXPECT_TRUE(out.result);
        EXPECT_TRUE(out.fileExists);
        EXPECT_TRUE(out.bytes.empty());
        EXPECT_EQ(v.log, (std::vector<std::string>{"button:Cancel", "button:OK", "end:1"}));
    }
}

// Presses the button when the bar shows the percentage of row k.
TEST(TableExportButton, CancelDuringRowKLeavesKRows) {
    const int n = 50;  // every row moves the bar by 2
    Engine e = chain(n);
    for (int mode : {0, 1}) {
        ScriptedView full;
        const std::vector<unsigned char> table = run(e, mode, full).bytes;
        const std::size_t rowBytes = n * (mode == 0 ? 4 : 8);
        for (unsigned threads : {1u, 4u}) {
            for (int k : {1, 2, 25, 49, 50}) {
                ScriptedView v;
                const std::string when = "bar:" + std::to_string(k * 100 / n);
                v.pressAfter = [when](const std::string& event) { return event == when; };
                const Export out = run(e, mode, v, threads);
                // Row n is the last row: a press there, before the worker has
                // marked the table done, is a cancel of a complete file.
                EXPECT_FALSE(out.result) << k;
                ASSERT_EQ(out.bytes.size(), k * rowBytes) << k;
                EXPECT_TRUE(std::equal(out.bytes.begin(), out.bytes.end(), table.begin())) << k;
                EXPECT_EQ(std::count(v.log.begin(), v.log.end(), "button:OK"), 0);

                // The engine's forward results hold the search from the last row's source.
                Engine fresh = chain(n);
                fresh.stp(k);
                for (int node = 1; node <= n; ++node) {
                    ASSERT_EQ(e.pi(node, 1), fresh.pi(node, 1));
                    ASSERT_EQ(e.pv(node, 1), fresh.pv(node, 1));
                }
            }
        }
    }
}

TEST(TableExportButton, PressOnOkIsAlwaysDone) {
    Engine e = randomNetwork(3, 80, 200);
    for (unsigned threads : {1u, 0u}) {
        ScriptedView v;
        v.pressAfter = [](const std::string& event) { return event == "button:OK"; };
        const Export out = run(e, 0, v, threads);
        EXPECT_TRUE(out.result);
        EXPECT_EQ(out.bytes, expectedTable(e, 0));
    }
}

TEST(TableExportButton, OtherCommandsAreNotTheButton) {
    Engine e = chain(3);
    TempPath path("stp");
    // Drive the export's own events by hand: IDCANCEL (2) and a notification
    // code in the high word on another id change nothing.
    class Probe final : public ThreadedExportView {
    public:
        std::vector<bool> handled;
        bool runDialog(ExportEvents& events) override {
            events.shown();
            waitForWorker();
            handled.push_back(events.command(2));
            handled.push_back(events.command(0x00010002));
            handled.push_back(events.command(0x00000001 | 0x00050000));  // the button, BN_ code
            return true;
        }
        void setButtonText(const char*) override {}
        void setBar(int) override {}
        void setCaption(int) override {}
        void endDialog(std::uintptr_t) override {}
    } probe;
    EXPECT_TRUE(saveStpFileWithView(e.network(), e.forwardResults(), path.c_str(), 0, probe));
    EXPECT_EQ(probe.handled, (std::vector<bool>{false, false, true}));
}

TEST(TableExportDialog, ShownTwiceStartsOneWorker) {
    Engine e = chain(5);
    ScriptedView v;
    v.shownReports = 3;
    EXPECT_TRUE(run(e, 0, v).result);
    EXPECT_EQ(v.workersStarted, 1);
}

TEST(TableExportDialog, DialogThatCannotBeCreatedWritesNoFile) {
    Engine e = chain(5);
    ScriptedView v;
    v.dialogFails = true;
    const Export out = run(e, 0, v);
    EXPECT_FALSE(out.result);
    EXPECT_FALSE(out.fileExists);
    EXPECT_EQ(v.workersStarted, 0);
}

TEST(TableExportFailures, UnwritableOrFullFileGivesFalse) {
    Engine e = chain(20);
    struct Case {
        const char* path;
        int mode;
    } cases[] = {{"/nonexistent-directory/table.stp", 0}, {"/nonexistent-directory/table.stp", 1},
                 {"/nonexistent-directory/table.stp", 2}, {"/dev/full", 0}, {"/dev/full", 1}};
    for (const Case& c : cases) {
        if (!fileExists("/dev/full") && std::string(c.path) == "/dev/full") continue;
        ScriptedView v;
        EXPECT_FALSE(saveStpFileWithView(e.network(), e.forwardResults(), c.path, c.mode, v)) << c.path << " " << c.mode;
        EXPECT_EQ(std::count(v.log.begin(), v.log.end(), "button:OK"), 0) << c.path;
        // The worker ended the dialog itself (result 0): nobody pressed.
        EXPECT_EQ(v.log.back(), "end:0") << c.path << " " << c.mode;
        EXPECT_EQ(std::count(v.log.begin(), v.log.end(), "end:1"), 0) << c.path;
    }
    ScriptedView v;
    EXPECT_FALSE(saveStpFileWithView(e.network(), e.forwardResults(), nullptr, 0, v));
}

TEST(TableExportFiles, SecondExportReplacesTheFirst) {
    Engine big = chain(10), small = twoNodeExample();
    TempPath path("stp");
    ScriptedView a, b;
    ASSERT_TRUE(saveStpFileWithView(big.network(), big.forwardResults(), path.c_str(), 1, a));
    ASSERT_TRUE(saveStpFileWithView(small.network(), small.forwardResults(), path.c_str(), 0, b));
    EXPECT_EQ(readBytes(path.c_str()), expectedTable(small, 0));
}

TEST(TableExportFiles, HeadlessExportAcceptsTheFinishedTable) {
    Engine e = randomNetwork(5, 40, 90);
    TempPath path("stp");
    ASSERT_TRUE(saveStpFile(e.network(), e.forwardResults(), path.c_str(), 1));
    EXPECT_EQ(readBytes(path.c_str()), expectedTable(e, 1));
    EXPECT_FALSE(saveStpFile(e.network(), e.forwardResults(), "/nonexistent-directory/table.stp", 1));
}

}  // namespace
}  // namespace viapath
