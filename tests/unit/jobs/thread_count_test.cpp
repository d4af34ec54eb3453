// The default thread count: the cores a process may run on (its affinity
// mask, a cgroup's CPU quota) less the one that hands the rows over.
#include <gtest/gtest.h>

#include <sched.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "jobs/thread_count.h"
#include "platform/posix/cpu_quota.h"
#include "platform/usable_cores.h"
#include "unit/support/pinned_cores.h"

namespace viapath {
namespace {

using testing_threads::PinnedCores;

TEST(ThreadCount, QuotaTextGivesCoresRoundedUp) {
    struct Case {
        const char* cpuMax;
        unsigned cores;  // 0: no quota
    } cases[] = {{"max 100000\n", 0},    {"200000 100000\n", 2}, {"150000 100000", 2},
                 {"50000 100000\n", 1},  {"100000 100000", 1},   {"1 100000", 1},
                 {"1600000 100000", 16}, {"", 0},                {"abc 100000", 0},
                 {"100000 0", 0},        {"-1 100000", 0},       {"12x 100000", 0}};
    for (const Case& c : cases) EXPECT_EQ(posix::coresOfCpuMax(c.cpuMax), c.cores) << c.cpuMax;
    // cgroup v1: -1 is "no quota".
    EXPECT_EQ(posix::coresOfQuota(-1, 100000), 0u);
    EXPECT_EQ(posix::coresOfQuota(250000, 100000), 3u);
}

TEST(ThreadCount, UnifiedCgroupPathIsTheZeroLine) {
    EXPECT_EQ(posix::unifiedCgroupPath("0::/user.slice/session-2.scope\n"), "/user.slice/session-2.scope");
    EXPECT_EQ(posix::unifiedCgroupPath("12:cpu,cpuacct:/docker/ab\n0::/\n"), "/");
    EXPECT_EQ(posix::unifiedCgroupPath("12:cpu,cpuacct:/docker/ab\n"), "");
    EXPECT_EQ(posix::unifiedCgroupPath(""), "");
}

TEST(ThreadCount, AllCoresButTheDeliveringOne) {
    const unsigned cores[][2] = {{0, 1}, {1, 1}, {2, 2}, {3, 2}, {4, 3}, {16, 15}};
    for (const auto& c : cores) EXPECT_EQ(threadsForCores(c[0]), c[1]) << c[0];
}

TEST(ThreadCount, FollowsTheAffinityMask) {
    ::unsetenv("VIAPATH_THREADS");
    int pinnings = 0;
    for (unsigned pinned : {1u, 2u, 3u}) {
        PinnedCores pin(pinned);
        if (!pin.applied()) continue;  // fewer cores allowed, or a quota below
        ++pinnings;
        EXPECT_EQ(usableCores(), pinned);
        EXPECT_EQ(defaultThreadCount(), pinned == 3 ? 2u : pinned) << pinned << " cores";
    }
    if (pinnings == 0) GTEST_SKIP() << "no core could be pinned";
}

}  // namespace
}  // namespace viapath
