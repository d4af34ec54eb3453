// I/O faults: the table export to a full disk, to a directory, to a
// read-only place and to a FIFO whose reader leaves; the topology reader on a directory, on a FIFO fed by a
// writer thread and on a file that shrinks while it is read. Each gives the
// result its header promises and leaves what is in memory as it was.
//
// The small and the read-only file systems are tmpfs mounts made by the
// test; where mounting is not permitted those cases are skipped.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <random>
#include <thread>

#include "files/broken_pipe_guard.h"
#include "files/export_dialog.h"
#include "files/table_export.h"
#include "files/topology_reader.h"
#include "unit/support/alloc_faults.h"
#include "unit/files/scripted_view.h"
#include "unit/support/files_test_support.h"
#include "unit/support/network_dump.h"


namespace viapath {
namespace {

using namespace testing_files;

// A fresh directory under the temporary directory, removed with its files.
class TempDir {
public:
    TempDir() {
        const char* dir = std::getenv("TMPDIR");
        std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/viapath_faults_XXXXXX";
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempDir() {
        if (path_.empty()) return;
        for (const std::string& f : files_) ::unlink((path_ + "/" + f).c_str());
        ::rmdir(path_.c_str());
    }
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) {
        files_.push_back(name);
        return path_ + "/" + name;
    }

private:
    std::string path_;
    std::vector<std::string> files_;
};

// A tmpfs mounted on a fresh directory for the object's lifetime.
class Tmpfs {
public:
    Tmpfs(const char* options, unsigned long flags) {
        mounted_ = !dir_.path().empty() &&
                   ::mount("tmpfs", dir_.path().c_str(), "tmpfs", flags, options) == 0;
    }
    ~Tmpfs() {
        if (mounted_) ::umount2(dir_.path().c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    std::string file(const std::string& name) { return dir_.file(name); }

private:
    TempDir dir_;
    bool mounted_ = false;
};

// A grid of two-way links over nodes 1..side*side, with a via list and
// search results in place.
void buildGrid(Engine& e, int side) {
    int id = 1;
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c) {
            const int v = r * side + c + 1;
            if (c + 1 < side) e.insLink(id++, v, v + 1, 1.0 + (v % 3), 0);
            if (r + 1 < side) e.insLink(id++, v, v + side, 1.5, 0);
        }
    e.stps(1, side * side);
}

// The table as the engine's own searches give it; leaves the results of the
// search from the first node in place.
std::vector<unsigned char> expectedTable(Engine& e, int mode) {
    std::vector<std::int32_t> ids;
    const NodeIds& nodes = e.network().nodes();
    for (std::size_t v = 0; v < nodes.size(); ++v) ids.push_back(nodes.id(static_cast<NodeIndex>(v)));
    std::sort(ids.begin(), ids.end());
    std::vector<unsigned char> out;
    for (std::int32_t s : ids) {
        e.stp(s);
        for (std::int32_t n : ids) mode == 0 ? putInt32(out, e.pi(n, 1)) : putDouble(out, e.pv(n, 1));
    }
    e.stp(ids.front());
    return out;
}

bool showedOk(const ScriptedView& v) {
    return std::count(v.log.begin(), v.log.end(), "button:OK") != 0;
}

bool isPrefix(const std::vector<unsigned char>& bytes, const std::vector<unsigned char>& table) {
    return bytes.size() <= table.size() && std::equal(bytes.begin(), bytes.end(), table.begin());
}

TEST(FaultsIoExport, FullDiskGivesFalseAndKeepsTheNetwork) {
    Engine e;
    // 625 nodes: tables of 1.5 and 3 MiB, more than the output buffer, so
    // that writes fail during the rows and not only when the file is closed.
    buildGrid(e, 25);
    const std::vector<unsigned char> tables[2] = {expectedTable(e, 0), expectedTable(e, 1)};
    Tmpfs small("size=64k", 0);
    struct Target {
        const char* name;
        std::string path;
        bool available;
    } targets[] = {{"/dev/full", "/dev/full", fileExists("/dev/full")},
                   {"a 64 KiB tmpfs", small.mounted() ? small.file("table.stp") : "", small.mounted()}};
    int tried = 0;
    for (Target& t : targets) {
        if (!t.available) continue;
        for (int mode : {0, 1})
            for (unsigned threads : {1u, 4u}) {
                SCOPED_TRACE(std::string(t.name) + ", mode " + std::to_string(mode) + ", threads " +
                             std::to_string(threads));
                // The rows' searches may have run; the network may not change.
                const std::string network = describe(e.network());
                ScriptedView v;
                EXPECT_FALSE(saveStpFileWithView(e.network(), e.forwardResults(), t.path.c_str(), mode, v, ExportOptions{threads}));
                EXPECT_FALSE(showedOk(v));
                EXPECT_EQ(describe(e.network()), network);
                if (t.path != "/dev/full") {
                    // What reached the disk is the start of the table, never garbage.
                    const std::vector<unsigned char> bytes = readBytes(t.path.c_str());
                    EXPECT_LT(bytes.size(), tables[mode].size());
                    EXPECT_TRUE(isPrefix(bytes, tables[mode]));
                }
                ++tried;
            }
    }
    EXPECT_GT(tried, 0);
    if (small.mounted()) {
        // The disk itself still takes a table that fits, and the network
        // still gives the whole table elsewhere.
        Engine tiny;
        buildGrid(tiny, 4);
        const std::string path = small.file("table.stp");
        ScriptedView fits;
        EXPECT_TRUE(saveStpFileWithView(tiny.network(), tiny.forwardResults(), path.c_str(), 1, fits));
        EXPECT_EQ(readBytes(path.c_str()), expectedTable(tiny, 1));
    }
    TempPath elsewhere("faults_full");
    ScriptedView again;
    EXPECT_TRUE(saveStpFileWithView(e.network(), e.forwardResults(), elsewhere.c_str(), 0, again));
    EXPECT_TRUE(readBytes(elsewhere.c_str()) == tables[0]);
    if (!small.mounted()) GTEST_SKIP() << "no tmpfs could be mounted: only /dev/full was tried";
}

// Whether SIGPIPE is blocked in the calling thread, and pending in it or the
// process.
bool sigpipeBlocked() {
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    return sigismember(&mask, SIGPIPE) == 1;
}
bool sigpipePending() {
    sigset_t pending;
    sigpending(&pending);
    return sigismember(&pending, SIGPIPE) == 1;
}
void setSigpipeBlocked(bool blocked) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    pthread_sigmask(blocked ? SIG_BLOCK : SIG_UNBLOCK, &set, nullptr);
}

// A pipe's reader goes away while the table is written: without care the
// write raises SIGPIPE, whose default action ends the host.
TEST(FaultsIoExport, FifoWhoseReaderLeavesGivesFalseAndNoSignal) {
    Engine e;
    buildGrid(e, 20);  // tables of 0.6 and 1.3 MB: far more than a pipe holds
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    struct sigaction host {};
    ASSERT_EQ(::sigaction(SIGPIPE, nullptr, &host), 0);
    ASSERT_EQ(host.sa_handler, SIG_DFL) << "the test needs SIGPIPE's default action";
    int run = 0;
    for (int mode : {0, 1})
        for (unsigned threads : {1u, 3u}) {
            SCOPED_TRACE("mode " + std::to_string(mode) + ", threads " + std::to_string(threads));
            const std::string fifo = dir.file("table" + std::to_string(run++) + ".fifo");
            ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
            std::atomic<long> taken{0};
            // Reads the first few kilobytes, then goes.
            std::thread reader([&] {
                const int fd = ::open(fifo.c_str(), O_RDONLY);
                if (fd < 0) return;
                char buffer[4096];
                for (int i = 0; i < 3; ++i) {
                    const ssize_t n = ::read(fd, buffer, sizeof buffer);
                    if (n <= 0) break;
                    taken += n;
                }
                ::close(fd);
            });
            const bool blockedBefore = sigpipeBlocked();
            ScriptedView v;
            EXPECT_FALSE(saveStpFileWithView(e.network(), e.forwardResults(), fifo.c_str(), mode, v, ExportOptions{threads}));
            reader.join();
            EXPECT_GT(taken.load(), 0);
            EXPECT_FALSE(showedOk(v));
            EXPECT_EQ(v.log.back(), "end:0") << "the worker ends the dialog itself";
            EXPECT_EQ(sigpipeBlocked(), blockedBefore);
            EXPECT_FALSE(sigpipePending());
        }
}

TEST(FaultsIoExport, BrokenPipeGuardKeepsTheHostsSignalState) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[0]);  // no reader
    const bool blockedAtStart = sigpipeBlocked();
    for (const bool hostBlocks : {false, true}) {
        SCOPED_TRACE(hostBlocks ? "the host blocks SIGPIPE" : "the host leaves SIGPIPE unblocked");
        setSigpipeBlocked(hostBlocks);
        {
            const BrokenPipeGuard guard;
            errno = 0;
            EXPECT_EQ(::write(ends[1], "x", 1), -1);
            EXPECT_EQ(errno, EPIPE);
            EXPECT_TRUE(sigpipeBlocked());
        }
        EXPECT_EQ(sigpipeBlocked(), hostBlocks);
        EXPECT_FALSE(sigpipePending()) << "the guard takes the signal its write raised";
    }
    // A SIGPIPE the host had pending before stays the host's.
    setSigpipeBlocked(true);
    ASSERT_EQ(::pthread_kill(::pthread_self(), SIGPIPE), 0);
    ASSERT_TRUE(sigpipePending());
    {
        const BrokenPipeGuard guard;
        EXPECT_EQ(::write(ends[1], "x", 1), -1);
    }
    EXPECT_TRUE(sigpipePending());
    EXPECT_TRUE(sigpipeBlocked());
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    const timespec now{0, 0};
    EXPECT_EQ(::sigtimedwait(&set, nullptr, &now), SIGPIPE);
    setSigpipeBlocked(blockedAtStart);
    ::close(ends[1]);
}

TEST(FaultsIoExport, DirectoryAndReadOnlyPlacesGiveFalse) {
    Engine e;
    buildGrid(e, 5);
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    Tmpfs readOnly("size=64k", MS_RDONLY);
    TempDir locked;  // a directory without write permission; root ignores it
    const bool lockedWorks = ::geteuid() != 0 && ::chmod(locked.path().c_str(), 0555) == 0;
    struct Target {
        const char* name;
        std::string path;
        bool available;
    } targets[] = {{"a directory", dir.path(), true},
                   {"a read-only tmpfs", readOnly.mounted() ? readOnly.file("table.stp") : "",
                    readOnly.mounted()},
                   {"a directory without write permission", locked.file("table.stp"), lockedWorks}};
    int tried = 0;
    for (const Target& t : targets) {
        if (!t.available) continue;
        for (int mode : {0, 1, 2}) {
            SCOPED_TRACE(std::string(t.name) + ", mode " + std::to_string(mode));
            const std::string before = snapshot(e);
            ScriptedView v;
            EXPECT_FALSE(saveStpFileWithView(e.network(), e.forwardResults(), t.path.c_str(), mode, v));
            EXPECT_FALSE(showedOk(v));
            // Nothing was searched: the file could not be opened first.
            EXPECT_EQ(snapshot(e), before);
            struct stat st{};
            if (t.path == dir.path()) {
                EXPECT_EQ(::stat(t.path.c_str(), &st), 0);
                EXPECT_TRUE(S_ISDIR(st.st_mode));
            } else {
                EXPECT_FALSE(fileExists(t.path.c_str()));
            }
            ++tried;
        }
    }
    if (lockedWorks) ::chmod(locked.path().c_str(), 0755);
    EXPECT_GE(tried, 3);
    if (!readOnly.mounted() && !lockedWorks)
        GTEST_SKIP() << "no read-only place could be made: only a directory was tried";
}

std::vector<Link> recordLinks(int count) {
    std::mt19937 rng(9);
    std::uniform_int_distribution<int> node(-50, 400), dir(-1, 1);
    std::vector<Link> links;
    for (int i = 0; i < count; ++i)
        links.push_back({1000 + i, node(rng), node(rng), 0.5 + (i % 7), i % 97 == 5 ? 3 : dir(rng)});
    return links;
}

// An engine holding the grid and the search state every reader test starts from.
Engine startingEngine() {
    Engine e;
    buildGrid(e, 6);
    e.stp(8);
    return e;
}

// What a complete load of `links` onto startingEngine() holds.
std::string loadedSnapshot(const std::vector<Link>& links) {
    Engine e = startingEngine();
    insertAll(e, links);
    return snapshot(e);
}

TEST(FaultsIoReader, DirectoryCountsAsAFileThatCannotBeOpened) {
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    Engine e = startingEngine();
    const std::string before = snapshot(e);
    EXPECT_EQ(loadTopologyFile(e.network(), dir.path().c_str()), TopologyLoad::kCannotOpen);
    EXPECT_FALSE(readTopologyFile(e.network(), dir.path().c_str()));
    EXPECT_EQ(snapshot(e), before);
}

TEST(FaultsIoReader, FifoFedByAWriterThread) {
    const std::vector<Link> records = recordLinks(3000);  // 72 KiB: more than a pipe holds
    const std::vector<unsigned char> whole = topologyBytes(records, 3000);
    Engine start = startingEngine();
    const std::string before = snapshot(start);
    const std::string loaded = loadedSnapshot(records);
    // More records than the reader takes in one block from a stream of
    // unknown size: its buffer grows while it reads.
    const std::vector<Link> many = recordLinks(150000);
    const std::vector<unsigned char> manyBytes = topologyBytes(many, 150000);
    const std::string manyLoaded = loadedSnapshot(many);
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        std::size_t chunk;
        TopologyLoad expected;
        const std::string* gives;
    } cases[] = {
        {"the whole file in small writes", whole, 1000, TopologyLoad::kLoaded, &loaded},
        {"the whole file at once", whole, whole.size(), TopologyLoad::kLoaded, &loaded},
        {"a file of several blocks", manyBytes, 65536, TopologyLoad::kLoaded, &manyLoaded},
        {"several blocks, cut in the last", std::vector<unsigned char>(manyBytes.begin(), manyBytes.end() - 100),
         65536, TopologyLoad::kTruncated, &before},
        {"ends inside a record", std::vector<unsigned char>(whole.begin(), whole.end() - 30), 4096,
         TopologyLoad::kTruncated, &before},
        {"ends inside the header", std::vector<unsigned char>(whole.begin(), whole.begin() + 5), 1,
         TopologyLoad::kTruncated, &before},
        {"nothing written", {}, 1, TopologyLoad::kTruncated, &before},
        {"a header with no records", topologyBytes({}, 0), 8, TopologyLoad::kLoaded, &before},
    };
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string fifo = dir.file(std::string("fifo") + std::to_string(&c - cases));
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        // The writer's open blocks until the reader has opened the FIFO.
        std::thread writer([&] {
            const int fd = ::open(fifo.c_str(), O_WRONLY);
            if (fd < 0) return;
            for (std::size_t at = 0; at < c.bytes.size();) {
                const std::size_t n = std::min(c.chunk, c.bytes.size() - at);
                const ssize_t w = ::write(fd, c.bytes.data() + at, n);
                if (w <= 0) break;
                at += static_cast<std::size_t>(w);
            }
            ::close(fd);
        });
        Engine e = startingEngine();
        const TopologyLoad result = loadTopologyFile(e.network(), fifo.c_str());
        writer.join();
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(snapshot(e), *c.gives);
    }
}

// Truncation at the exact moment the reader takes its record buffer: after
// it has checked the file's size, before it reads a record.
char shrinkPath[512];
std::size_t shrinkTrigger = 0;
long shrinkTo = 0;
std::atomic<int> shrinks{0};
void shrinkOnBuffer(std::size_t size) {
    if (size == shrinkTrigger && shrinks.load() == 0) {
        shrinks.store(1);
        if (::truncate(shrinkPath, shrinkTo) != 0) shrinks.store(-1);
    }
}

TEST(FaultsIoReader, FileShrinkingAfterItsSizeWasCheckedLoadsNothing) {
    const std::vector<Link> records = recordLinks(3000);
    const std::vector<unsigned char> whole = topologyBytes(records, 3000);
    Engine start = startingEngine();
    const std::string before = snapshot(start);
    for (long keep : {8L + 24 * 1500 + 7, 8L + 24 * 2999, 8L, 0L}) {
        SCOPED_TRACE("shrunk to " + std::to_string(keep) + " bytes");
        TempPath path("faults_shrink");
        writeBytes(path.c_str(), whole);
        std::snprintf(shrinkPath, sizeof shrinkPath, "%s", path.c_str());
        shrinkTrigger = records.size() * 24;  // the reader's block of records
        shrinkTo = keep;
        shrinks.store(0);
        Engine e = startingEngine();
        alloc_faults::observe(shrinkOnBuffer);
        const TopologyLoad result = loadTopologyFile(e.network(), path.c_str());
        alloc_faults::observe(nullptr);
        ASSERT_EQ(shrinks.load(), 1) << "the reader took no buffer of its records' size";
        EXPECT_EQ(result, TopologyLoad::kTruncated);
        EXPECT_EQ(snapshot(e), before);
        EXPECT_FALSE(readTopologyFile(e.network(), path.c_str()));  // the shrunk file, read afresh
        EXPECT_EQ(snapshot(e), before);
    }
}

// The same race left to chance: another thread truncates the file at a
// random moment of the load. Every outcome is whole: all records or none.
TEST(FaultsIoReader, FileShrinkingAtAnyMomentLoadsAllOrNothing) {
    const std::vector<Link> records = recordLinks(3000);
    const std::vector<unsigned char> whole = topologyBytes(records, 3000);
    Engine start = startingEngine();
    const std::string before = snapshot(start);
    const std::string loaded = loadedSnapshot(records);
    std::mt19937 rng(5);
    int outcomes[2] = {0, 0};
    for (int run = 0; run < 100; ++run) {
        TempPath path("faults_race");
        writeBytes(path.c_str(), whole);
        const unsigned spins = rng() % 40000;
        const long keep = static_cast<long>(rng() % whole.size());
        Engine e = startingEngine();
        std::atomic<bool> ready{false}, go{false};
        std::thread shrinker([&] {
            ready.store(true);
            // Yielding: on a busy core the loading thread may need it to start.
            while (!go.load()) std::this_thread::yield();
            for (volatile unsigned i = 0; i < spins; ++i) {
            }
            (void)::truncate(path.c_str(), keep);
        });
        while (!ready.load()) std::this_thread::yield();
        go.store(true);
        const TopologyLoad result = loadTopologyFile(e.network(), path.c_str());
        shrinker.join();
        ASSERT_TRUE(result == TopologyLoad::kLoaded || result == TopologyLoad::kTruncated) << run;
        ASSERT_EQ(snapshot(e), result == TopologyLoad::kLoaded ? loaded : before) << run;
        ++outcomes[result == TopologyLoad::kLoaded ? 0 : 1];
    }
    std::printf("[ faults   ] shrinking file: %d loaded whole, %d refused whole\n", outcomes[0],
                outcomes[1]);
}

}  // namespace
}  // namespace viapath
