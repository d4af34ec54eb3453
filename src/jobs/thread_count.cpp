#include "jobs/thread_count.h"

#include <cstdlib>
#include <thread>

namespace viapath {

unsigned threadCountFrom(const char* variable, unsigned cores) noexcept {
    if (variable != nullptr) {
        unsigned long value = 0;
        const char* p = variable;
        // Digits only, and a bound well below overflow: "4x", "-2", " 3" and
        // "99999999999" are not thread counts.
        while (*p >= '0' && *p <= '9' && value <= 1000000) value = value * 10 + (*p++ - '0');
        if (p != variable && *p == '\0' && value > 0 && value <= 1000000)
            return static_cast<unsigned>(value);
    }
    return cores > 0 ? cores : 1;
}

unsigned defaultThreadCount() noexcept {
    return threadCountFrom(std::getenv("VIAPATH_THREADS"), std::thread::hardware_concurrency());
}

}  // namespace viapath
