// Searches that differ only in their queue, for bench/heap_probe_main.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <memory>
#include <vector>

#include "network/link_store.h"
#include "workloads.h"

namespace bench {

class ProbeSearch {
public:
    virtual ~ProbeSearch() = default;
    virtual void run(std::uint32_t source) = 0;
    virtual const std::vector<float>& distances() const = 0;
    virtual const std::vector<std::uint32_t>& predecessors() const = 0;
};

// The library's queue (viapath::ArrivalQueue), the binary heap of every
// arrival it replaced, and a 4-ary heap of (key, node) entries; all over the
// same arrays, through the same loop.
std::unique_ptr<ProbeSearch> makeLibraryQueueSearch(const viapath::SearchGraph& g);
std::unique_ptr<ProbeSearch> makeBinaryHeapSearch(const viapath::SearchGraph& g);
std::unique_ptr<ProbeSearch> makeFourAryEntrySearch(const viapath::SearchGraph& g);

// The probes' command line: [--data=DIR] [--rounds=N] NETWORK...; calls
// visit(entry, arcs, searchArcs) for each named network of the catalogue,
// searchArcs being the arcs as viapath's search reads them.
struct ProbeOptions {
    std::string data = VIAPATH_SHARED_DATA;
    int rounds = 7;
    std::vector<std::string> names;
};
ProbeOptions probeOptions(int argc, char** argv, int defaultRounds);
void forEachProbeNetwork(const ProbeOptions& options,
                         const std::function<void(const NetworkEntry&, const RoadNetwork&,
                                                  const ArcArrays&, const viapath::SearchGraph&)>& visit);

}  // namespace bench
