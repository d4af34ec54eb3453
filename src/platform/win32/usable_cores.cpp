/*
 * Counts the processors this process is allowed to run on, falling back to the hardware count and
 * then to 1, never 0.
 */
#include "platform/usable_cores.h"

#include <windows.h>

#include <thread>

namespace viapath {

unsigned usableCores() noexcept {
    DWORD_PTR process = 0, system = 0;
    unsigned cores = 0;
    // Each step clears the lowest set bit: mask 1011 gives 3.
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system))
        for (; process != 0; process &= process - 1) ++cores;
    if (cores == 0) cores = std::thread::hardware_concurrency();
    return cores > 0 ? cores : 1;
}

}  // namespace viapath
