// What a loaded network costs in memory: the growth of the resident set while
// a fresh engine takes the network through insLink and answers its first
// stp and stps, read from /proc/self/status.
#pragma once

#include <cstddef>

#include "road_networks.h"

namespace bench {

struct MemoryFootprint {
    std::size_t rssBytes = 0;   // resident after loading and the first searches
    std::size_t peakBytes = 0;  // highest resident level on the way, same base
    std::size_t arcs = 0;       // directed arcs of the network
};

// Run in a process of its own so that no earlier allocation is reused.
MemoryFootprint measureEngine(const RoadNetwork& net);

}  // namespace bench
