#include "jobs/thread_count.h"

#include <cstdlib>

#include "platform/usable_cores.h"

namespace viapath {

unsigned threadCountFrom(const char* variable, unsigned fallback) noexcept {
    if (variable != nullptr) {
        unsigned long value = 0;
        const char* p = variable;
        // Digits only, and a bound well below overflow: "4x", "-2", " 3" and
        // "99999999999" are not thread counts.
        while (*p >= '0' && *p <= '9' && value <= kMostThreads) value = value * 10 + (*p++ - '0');
        if (p != variable && *p == '\0' && value > 0 && value <= kMostThreads)
            return static_cast<unsigned>(value);
    }
    return fallback > 0 ? fallback : 1;
}

unsigned threadsForCores(unsigned cores) noexcept {
    // The calling thread takes every row in order and writes or hands it on;
    // with every core computing, the scheduler puts it aside often enough for
    // the ring of finished rows to fill (see docs/performance.md).
    return cores > 2 ? cores - 1 : (cores > 0 ? cores : 1);
}

unsigned defaultThreadCount() noexcept {
    return threadCountFrom(std::getenv("VIAPATH_THREADS"), threadsForCores(usableCores()));
}

}  // namespace viapath
