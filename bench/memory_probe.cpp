#include "memory_probe.h"

#include <cstdio>
#include <cstring>

#include "workloads.h"

namespace bench {

namespace {

// A "VmRSS:" or "VmHWM:" line of /proc/self/status, in bytes.
std::size_t statusBytes(const char* key) {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    std::size_t kb = 0;
    const std::size_t n = std::strlen(key);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, key, n) == 0) std::sscanf(line + n, "%zu", &kb);
    std::fclose(f);
    return kb * 1024;
}

// Starts a new peak measurement at the current resident size.
void resetPeak() {
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

}  // namespace

MemoryFootprint measureEngine(const RoadNetwork& net) {
    MemoryFootprint m;
    for (const LinkCall& l : net.links) m.arcs += l.direction == 0 ? 2 : 1;
    resetPeak();
    const std::size_t before = statusBytes("VmRSS:");
    auto engine = loadEngine(net);
    engine->stp(1);
    engine->stps(1, net.nodeCount);
    const std::size_t after = statusBytes("VmRSS:");
    const std::size_t peak = statusBytes("VmHWM:");
    m.rssBytes = after > before ? after - before : 0;
    m.peakBytes = peak > before ? peak - before : 0;
    return m;
}

}  // namespace bench
