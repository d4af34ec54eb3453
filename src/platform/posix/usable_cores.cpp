/*
 * Takes the smaller of two limits, the affinity mask and the tightest cgroup quota, as the core
 * count. The cgroup side reads small text files, and one that is absent or unreadable yields empty
 * text and so 0, meaning no limit. That meaning of 0 holds through the parsers, so callers test
 * for it before comparing.
 */
#include "platform/usable_cores.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "platform/posix/cpu_quota.h"

#if defined(__linux__)
#include <sched.h>
#endif

namespace viapath {
namespace posix {

unsigned coresOfQuota(long long quota, long long period) noexcept {
    if (quota < 0 || period <= 0) return 0;
    // Rounds up without adding period to quota first, which could overflow: 150000 / 100000 is 1
    // with remainder 50000, giving 2.
    const long long cores = quota / period + (quota % period != 0 ? 1 : 0);
    // A quota of 0 is still a quota, so it gives 1; returning 0 would mean no limit.
    if (cores < 1) return 1;
    return cores > 1000000 ? 1000000u : static_cast<unsigned>(cores);
}

unsigned coresOfCpuMax(const std::string& text) noexcept {
    std::istringstream in(text);
    std::string quota;
    long long period = 0;
    if (!(in >> quota >> period) || quota == "max") return 0;
    try {
        std::size_t used = 0;
        const long long q = std::stoll(quota, &used);
        // stoll stops at the first character it cannot use: "12x" leaves used at 2 of 3, so the
        // text counts as unreadable.
        return used == quota.size() ? coresOfQuota(q, period) : 0;
    } catch (...) {
        return 0;
    }
}

std::string unifiedCgroupPath(const std::string& procSelfCgroup) {
    std::istringstream in(procSelfCgroup);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("0::", 0) == 0) return line.substr(3);
    return {};
}

namespace {

std::string fileText(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The smallest quota on the way from the process's own cgroup up to the
// root: a group's quota bounds everything below it. 0 when none is set.
unsigned cgroupCores() {
    std::string group = unifiedCgroupPath(fileText("/proc/self/cgroup"));
    unsigned least = 0;
    for (;;) {
        const unsigned cores = coresOfCpuMax(fileText("/sys/fs/cgroup" + group + "/cpu.max"));
        if (cores != 0 && (least == 0 || cores < least)) least = cores;
        const std::size_t parent = group.find_last_of('/');
        if (group.empty() || group == "/" || parent == std::string::npos) break;
        // Cuts the last component: /a/b becomes /a, then the empty string, whose pass reads the
        // file at the root.
        group.erase(parent);
    }
    // cgroup v1, where the quota lives in two files of the cpu controller.
    std::ifstream quota("/sys/fs/cgroup/cpu/cpu.cfs_quota_us");
    std::ifstream period("/sys/fs/cgroup/cpu/cpu.cfs_period_us");
    long long q = -1, p = 0;
    if (quota >> q && period >> p) {
        const unsigned cores = coresOfQuota(q, p);
        if (cores != 0 && (least == 0 || cores < least)) least = cores;
    }
    return least;
}

unsigned affinityCores() {
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) return static_cast<unsigned>(n);
    }
#endif
    return std::thread::hardware_concurrency();
}

}  // namespace
}  // namespace posix

unsigned usableCores() noexcept {
    unsigned cores = 0;
    try {
        cores = posix::affinityCores();
        const unsigned quota = posix::cgroupCores();
        // cores is 0 when the machine's count is unknown, and then the quota alone decides.
        if (quota != 0 && (cores == 0 || quota < cores)) cores = quota;
    } catch (...) {
        cores = std::thread::hardware_concurrency();
    }
    return cores > 0 ? cores : 1;
}

}  // namespace viapath
