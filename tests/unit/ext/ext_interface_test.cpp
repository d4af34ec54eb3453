// The extended interface through the built shared library: version, last
// error, node and link queries, the thread count rule and the table export
// with a progress callback, checked against the nine functions' own answers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "jobs/thread_count.h"
#include "unit/support/ext_library.h"
#include "unit/support/files_test_support.h"
#include "unit/support/pinned_cores.h"

namespace viapath {
namespace {

using testing_ext::ExtLibrary;
using testing_files::fileExists;
using testing_files::readBytes;
using testing_files::TempPath;

TEST(ExtInterface, VersionAndLastErrorOnAFreshLibrary) {
    ExtLibrary x;
    ASSERT_TRUE(x.open());
    // regex_match must match the whole string, so exactly three dotted numbers pass: "1.2.3" does,
    // "1.2" or "1.2.3-rc" does not.
    EXPECT_TRUE(std::regex_match(x.viapath_version(), std::regex("[0-9]+\\.[0-9]+\\.[0-9]+")));
    EXPECT_STREQ(x.viapath_last_error(), "");
    EXPECT_EQ(x.viapath_has_node(1), 0);
    // Node 1 is missing here and the pointer is null, so this also fixes which complaint comes
    // first: the argument before the node.
    EXPECT_EQ(x.viapath_tree_link(1, nullptr), VIAPATH_E_ARGUMENT);
    std::int32_t link;
    EXPECT_EQ(x.viapath_tree_link(1, &link), VIAPATH_E_NO_NODE);
}

// viapath_tree_link's link id when it names one, else its status (the
// statuses are checked where no link id of the network equals them).
std::int32_t treeLinkOrStatus(ExtLibrary& x, std::int32_t node) {
    // The start value is no link id of these tests, so a failing call that writes to it anyway is
    // noticed below.
    std::int32_t link = 12345;
    const int status = x.viapath_tree_link(node, &link);
    if (status != VIAPATH_OK) {
        EXPECT_EQ(link, 12345) << "untouched without an answer";
    }
    return status == VIAPATH_OK ? link : status;
}

TEST(ExtInterface, HasNodeAndTreeLink) {
    ExtLibrary x;
    ASSERT_TRUE(x.open());
    // Two parallel links from 1 to 2 with different lengths, so that the tree link shows which one
    // the search took. The third link brings in node 0, a valid id, and node 3, which cannot be
    // reached from 1.
    ASSERT_TRUE(x.InsLink(10, 1, 2, 1.0, 1));
    ASSERT_TRUE(x.InsLink(11, 1, 2, 5.0, 1));
    ASSERT_TRUE(x.InsLink(12, 0, 3, 1.0, 1));
    for (const int n : {0, 1, 2, 3}) EXPECT_EQ(x.viapath_has_node(n), 1) << n;
    for (const int n : {-1, 4}) EXPECT_EQ(x.viapath_has_node(n), 0) << n;
    EXPECT_EQ(treeLinkOrStatus(x, 2), VIAPATH_NO_LINK) << "no search yet";
    ASSERT_TRUE(x.stp(1));
    // Link 10 wins with length 1.0 against 5.0 for link 11. The start node 1 and the unreached
    // node 3 exist but have no tree link, which is a different answer from that for node 4, which
    // does not exist.
    EXPECT_EQ(treeLinkOrStatus(x, 2), 10);
    EXPECT_EQ(treeLinkOrStatus(x, 1), VIAPATH_NO_LINK);
    EXPECT_EQ(treeLinkOrStatus(x, 3), VIAPATH_NO_LINK);
    EXPECT_EQ(treeLinkOrStatus(x, 4), VIAPATH_E_NO_NODE);
    // stps leaves the forward search from its start node.
    ASSERT_TRUE(x.stp(0));
    // The search from 0 just before does not reach node 2, so the link 10 read next can only come
    // from the search that stps made.
    ASSERT_TRUE(x.stps(1, 2));
    EXPECT_EQ(treeLinkOrStatus(x, 2), 10);
}

TEST(ExtInterfaceThreads, CountRule) {
    // A variable that is wholly a positive number wins over the core count, even when that is 0
    // ("12" with 0 cores gives 12). Unset, empty, zero, negative, a leading blank, trailing
    // letters or a value too large for 64 bits all fall back to the cores, and 0 cores count as 1.
    struct Case {
        const char* variable;
        unsigned cores, expected;
    } cases[] = {{nullptr, 8, 8}, {nullptr, 0, 1}, {"3", 8, 3},    {"1", 8, 1},   {"0", 8, 8},
                 {"-2", 8, 8},    {"4x", 8, 8},    {" 3", 8, 8},   {"", 8, 8},    {"12", 0, 12},
                 {"99999999999999999999", 8, 8}};
    for (const Case& c : cases)
        EXPECT_EQ(threadCountFrom(c.variable, c.cores), c.expected)
            << (c.variable ? c.variable : "(unset)") << " " << c.cores;
}

TEST(ExtInterfaceThreads, DefaultReadsTheEnvironmentAtEachCall) {
    ExtLibrary x;
    ASSERT_TRUE(x.open());
    // On two cores of any machine: both compute.
    testing_threads::PinnedCores pin(2);
    // Without the pin the core count is that of the machine, and the expected 2 below would not
    // hold.
    if (!pin.applied()) GTEST_SKIP() << "fewer than 2 cores allowed";
    // Whoever runs the tests may have set the variable, so it is removed before the core count is
    // checked.
    unsetenv("VIAPATH_THREADS");
    EXPECT_EQ(x.viapath_default_threads(), 2);
    setenv("VIAPATH_THREADS", "5", 1);
    EXPECT_EQ(x.viapath_default_threads(), 5);
    // Text that is no number counts as unset, so the answer returns from 5 to the two pinned
    // cores.
    setenv("VIAPATH_THREADS", "none", 1);
    EXPECT_EQ(x.viapath_default_threads(), 2);
    unsetenv("VIAPATH_THREADS");
}

// A random network of nodes 1..nodes through the library's own InsLink: ties,
// parallel links, one-way links.
void insertRandomNetwork(const ExtLibrary& x, unsigned seed, int nodes, int links) {
    std::mt19937 rng(seed);
    // Only five lengths, 0 to 4, make equal path sums frequent, so the exports are compared where
    // the choice among ties matters.
    std::uniform_int_distribution<int> node(1, nodes), len(0, 4), dir(-1, 1);
    // The first links start at nodes 1, 2, 3 and so on, so each node occurs once links is at least
    // nodes. The row counts of 60 and 40 in the tests below rely on this.
    for (int i = 0; i < links; ++i)
        x.InsLink(i, i < nodes ? i + 1 : node(rng), node(rng), len(rng), dir(rng));
}

// Passed as the user pointer of onProgress. The field thread must be set before the export starts,
// since a default id matches no running thread and would set otherThread at the first call.
struct Progress {
    std::vector<std::pair<int, int>> calls;
    std::thread::id thread;
    bool otherThread = false;
    // The default -1 never stops an export, because the reported counts start at 1.
    int stopAt = -1;  // rows_done at which to ask to stop
};

int VIAPATH_CALL onProgress(void* user, int32_t done, int32_t total) {
    auto* p = static_cast<Progress*>(user);
    // Appended without a lock, which relies on the calls coming one at a time on the exporting
    // thread.
    p->calls.emplace_back(done, total);
    if (std::this_thread::get_id() != p->thread) p->otherThread = true;
    return done == p->stopAt ? 1 : 0;
}

TEST(ExtInterfaceSaveTable, SameBytesAsSaveStpFileWithProgressOnTheCallingThread) {
    ExtLibrary x;
    ASSERT_TRUE(x.open());
    insertRandomNetwork(x, 7, 60, 200);
    for (const int mode : {0, 1}) {
        // One output path serves all thread counts of a mode, so each export must also replace the
        // longer or equal file left by the one before it.
        TempPath reference("stp_ref"), out("stp_ext");
        ASSERT_TRUE(x.SaveStpFile(reference.c_str(), mode));
        const std::vector<unsigned char> expected = readBytes(reference.c_str());
        for (const int threads : {0, 1, 3}) {
            Progress p;
            p.thread = std::this_thread::get_id();
            ASSERT_EQ(x.viapath_save_table(out.c_str(), mode, threads, onProgress, &p), VIAPATH_OK)
                << x.viapath_last_error();
            EXPECT_STREQ(x.viapath_last_error(), "");
            EXPECT_EQ(readBytes(out.c_str()), expected) << "mode " << mode << " threads " << threads;
            // Asserted rather than expected, because the loop below indexes 60 entries.
            ASSERT_EQ(p.calls.size(), 60u);
            // Each call reports the rows finished so far, from (1, 60) to (60, 60), without gaps
            // or swaps even when three threads compute.
            for (int r = 0; r < 60; ++r) EXPECT_EQ(p.calls[r], std::make_pair(r + 1, 60));
            EXPECT_FALSE(p.otherThread);
        }
        ASSERT_EQ(x.viapath_save_table(out.c_str(), mode, 2, nullptr, nullptr), VIAPATH_OK);
        EXPECT_EQ(readBytes(out.c_str()), expected) << "no callback, mode " << mode;
    }
}

TEST(ExtInterfaceSaveTable, CancelAfterKRowsKeepsKRows) {
    ExtLibrary x;
    ASSERT_TRUE(x.open());
    insertRandomNetwork(x, 3, 40, 120);
    TempPath reference("stp_ref");
    ASSERT_TRUE(x.SaveStpFile(reference.c_str(), 1));
    const std::vector<unsigned char> full = readBytes(reference.c_str());
    // Valid because the file is nothing but 40 rows of equal size, so the first k rows are its
    // first k * rowBytes bytes.
    const std::size_t rowBytes = full.size() / 40;
    // The first row, one in the middle and the last. Stopping at row 40 still counts as cancelled
    // although the file is then complete.
    for (const int k : {1, 17, 40}) {
        for (const int threads : {1, 4}) {
            TempPath out("stp_ext");
            Progress p;
            p.thread = std::this_thread::get_id();
            p.stopAt = k;
            EXPECT_EQ(x.viapath_save_table(out.c_str(), 1, threads, onProgress, &p),
                      VIAPATH_E_CANCELLED);
            EXPECT_NE(std::string(x.viapath_last_error()), "");
            // No call may follow the one that asked to stop, even with four threads at work.
            EXPECT_EQ(p.calls.size(), static_cast<std::size_t>(k));
            const std::vector<unsigned char> bytes = readBytes(out.c_str());
            EXPECT_EQ(bytes, std::vector<unsigned char>(full.begin(), full.begin() + k * rowBytes))
                << "k " << k << " threads " << threads;
        }
    }
}

TEST(ExtInterfaceSaveTable, FailuresGiveStatusAndReason) {
    ExtLibrary x;
    ASSERT_TRUE(x.open());
    insertRandomNetwork(x, 5, 20, 50);
    const std::string missing = "/nonexistent-directory/table.stp";
    EXPECT_EQ(x.viapath_save_table(missing.c_str(), 0, 0, nullptr, nullptr), VIAPATH_E_IO);
    EXPECT_EQ(x.viapath_last_error(), "cannot create " + missing + ": No such file or directory");
    // This Linux device opens normally but refuses writes for lack of space, so it reaches the
    // write failure, where the path above fails at creation.
    if (fileExists("/dev/full")) {
        EXPECT_EQ(x.viapath_save_table("/dev/full", 1, 2, nullptr, nullptr), VIAPATH_E_IO);
        EXPECT_EQ(std::string(x.viapath_last_error()),
                  "cannot write /dev/full: No space left on device");
    }
    TempPath out("stp_ext");
    // Each case has one bad argument. Mode 65536 has its low 16 bits all zero, so cutting it to 16
    // bits would turn it into the valid mode 0.
    struct Case {
        const char* path;
        int mode, threads;
    } bad[] = {{nullptr, 0, 0}, {out.c_str(), 2, 0}, {out.c_str(), -1, 0}, {out.c_str(), 65536, 0},
               {out.c_str(), 0, -1}};
    for (const Case& c : bad) {
        EXPECT_EQ(x.viapath_save_table(c.path, c.mode, c.threads, nullptr, nullptr),
                  VIAPATH_E_ARGUMENT)
            << c.mode << " " << c.threads;
        EXPECT_NE(std::string(x.viapath_last_error()), "");
    }
    // Bad arguments must be refused before the output file is created.
    EXPECT_FALSE(fileExists(out.c_str()));
    // A success clears the reason of the failure before it.
    EXPECT_EQ(x.viapath_save_table(out.c_str(), 0, 0, nullptr, nullptr), VIAPATH_OK);
    EXPECT_STREQ(x.viapath_last_error(), "");
}

TEST(ExtInterfaceSaveTable, LastErrorIsPerThread) {
    ExtLibrary x;
    ASSERT_TRUE(x.open());
    EXPECT_EQ(x.viapath_save_table(nullptr, 0, 0, nullptr, nullptr), VIAPATH_E_ARGUMENT);
    // Starts with a text other than "", so the check below passes only if the thread really stored
    // its answer.
    std::string seen = "unset";
    // The join comes before seen is read, so the two threads do not race on it. The new thread has
    // had no failure and sees no reason, while the caller keeps its own.
    std::thread([&] { seen = x.viapath_last_error(); }).join();
    EXPECT_EQ(seen, "");
    EXPECT_NE(std::string(x.viapath_last_error()), "");
}

}  // namespace
}  // namespace viapath
