// The CPU quota of a Linux cgroup, as cores: the parts of usableCores() that
// read text, apart so that they can be tried on text of any shape.
#pragma once

#include <string>

namespace viapath::posix {

// Cores allowed by a quota of `quota` microseconds per `period`, rounded up;
// 0 for no quota (a negative quota, or a period that is not positive).
unsigned coresOfQuota(long long quota, long long period) noexcept;

// The cores a cgroup v2 "cpu.max" file allows ("150000 100000" gives 2);
// 0 for "max ..." and for text it cannot read.
unsigned coresOfCpuMax(const std::string& text) noexcept;

// The cgroup v2 path of this process from the text of /proc/self/cgroup
// (its "0::/path" line), empty when there is none.
std::string unifiedCgroupPath(const std::string& procSelfCgroup);

}  // namespace viapath::posix
