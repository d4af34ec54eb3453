// Pins the calling thread to its first `count` allowed cores for the
// object's lifetime, so that a test knows how many cores the library sees.
#pragma once

#include <sched.h>

#include <fstream>
#include <string>

namespace viapath::testing_threads {

class PinnedCores {
public:
    explicit PinnedCores(unsigned count) {
        CPU_ZERO(&old_);
        if (sched_getaffinity(0, sizeof old_, &old_) != 0 || quotaBelow(count)) return;
        cpu_set_t set;
        CPU_ZERO(&set);
        unsigned taken = 0;
        for (int c = 0; c < CPU_SETSIZE && taken < count; ++c)
            if (CPU_ISSET(c, &old_)) {
                CPU_SET(c, &set);
                ++taken;
            }
        applied_ = taken == count && sched_setaffinity(0, sizeof set, &set) == 0;
    }
    ~PinnedCores() {
        if (applied_) sched_setaffinity(0, sizeof old_, &old_);
    }
    bool applied() const { return applied_; }

private:
    // A cgroup v2 quota of the whole machine's root group, read here on its
    // own: a test under one that allows fewer cores cannot pin more.
    static bool quotaBelow(unsigned count) {
        std::ifstream in("/sys/fs/cgroup/cpu.max");
        std::string quota;
        long long period = 0;
        if (!(in >> quota >> period) || quota == "max" || period <= 0) return false;
        return std::stoll(quota) < static_cast<long long>(count) * period;
    }

    cpu_set_t old_;
    bool applied_ = false;
};

}  // namespace viapath::testing_threads
