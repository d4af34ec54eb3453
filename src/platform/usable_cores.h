// How many cores this process may run on, which can be fewer than the
// machine has: a host pinned to two cores of sixteen gets two.
#pragma once

namespace viapath {

// Linux: the calling thread's affinity mask, and the cgroup's CPU quota
// (rounded up) where one is set on its group or a group above; Windows: the
// process affinity mask. The machine's core count where neither can be read;
// at least 1.
unsigned usableCores() noexcept;

}  // namespace viapath
