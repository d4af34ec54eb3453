// What a loaded network costs in memory: the growth of the resident set while
// a fresh engine takes the network in and answers its first stp and stps,
// beside a CSR graph of Boost.Graph after the same two searches, read from
// /proc/self/status. The input records are built before the base is taken.
#pragma once

#include <cstddef>
#include <string>

#include "road_networks.h"

namespace bench {

// How the network goes in.
enum class LoadPath {
    kInsLink,        // insLink of each record as it is
    kInsLinkOneWay,  // insLink of two one-way links for each two-way record
    kTopologyFile,   // ReadTopoFile of the records written to a file first
    kBglCsr,         // Boost.Graph's CSR graph of the same arcs, two searches
};

// "inslink", "oneway", "topo", "bgl"; false for another name.
bool parseLoadPath(const std::string& name, LoadPath& path);

struct MemoryFootprint {
    std::size_t rssBytes = 0;   // resident after loading and the first searches
    std::size_t peakBytes = 0;  // highest resident level on the way, same base
    std::size_t loadRssBytes = 0;   // resident right after the load
    std::size_t loadPeakBytes = 0;  // highest resident level during the load
    std::size_t arcs = 0;       // directed arcs of the network
};

// Run in a process of its own so that no earlier allocation is reused.
// `scratchDir` takes the topology file of kTopologyFile.
MemoryFootprint measureLoad(const RoadNetwork& net, LoadPath path, const std::string& scratchDir);

}  // namespace bench
