// Compares other queues with viapath's on the same arrays, through the same
// search loop: every distance and every predecessor must be identical, then
// each is timed (median of 7 rounds of 16 searches, variants in turn).
//   viapath_bench_heap_probe [--data=DIR] NETWORK...
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "heap_probe.h"
#include "wine/host_support.h"
#include "workloads.h"

// A difference in one network does not stop the run: the callback still times that network and
// goes on to the next, and the difference shows in the exit status, which is then 1.
int main(int argc, char** argv) {
    using namespace bench;
    int status = 0;
    const ProbeOptions options = probeOptions(argc, argv, 7);
    forEachProbeNetwork(options, [&](const NetworkEntry& entry, const RoadNetwork& net,
                                     const ArcArrays& arcs, const viapath::SearchGraph& g) {
        struct Variant {
            std::string name;
            std::unique_ptr<ProbeSearch> search;
            std::vector<double> rounds;
        };
        std::vector<Variant> variants;
        // The library's search must come first, because variants[0] is the reference for the
        // comparison and for the time ratios.
        variants.push_back({"library", makeLibraryQueueSearch(g), {}});
        variants.push_back({"4-ary", makeFourAryEntrySearch(g), {}});
        variants.push_back({"binary heap", makeBinaryHeapSearch(g), {}});
        const auto sources = pickSources(net, 16, 4242);
        for (std::int32_t s : sources) {
            // pickSources gives node numbers that start at 1 and the searches take indices that
            // start at 0, so node 1 runs as source 0.
            variants[0].search->run(static_cast<std::uint32_t>(s - 1));
            for (std::size_t k = 1; k < variants.size(); ++k) {
                variants[k].search->run(static_cast<std::uint32_t>(s - 1));
                // A node whose distance and predecessor both differ counts twice.
                std::size_t differ = 0;
                for (std::uint32_t v = 0; v < arcs.nodeCount; ++v)
                    differ += (variants[k].search->distances()[v] != variants[0].search->distances()[v]) +
                              (variants[k].search->predecessors()[v] != variants[0].search->predecessors()[v]);
                if (differ) {
                    std::printf("%s %s: %zu differ\n", entry.name.c_str(), variants[k].name.c_str(), differ);
                    status = 1;
                }
            }
        }
        // The variants take turns inside a round, so a slow spell of the machine falls on all of
        // them instead of on one.
        for (int r = 0; r < options.rounds; ++r)
            for (Variant& v : variants) {
                const auto t0 = std::chrono::steady_clock::now();
                for (std::int32_t s : sources) v.search->run(static_cast<std::uint32_t>(s - 1));
                // Microseconds per search: 16 sources in 32,000 us are stored as 2,000.
                v.rounds.push_back(
                    std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() /
                    sources.size());
            }
        // The printed ratio is the library's time over the variant's: 3,000 us against 2,000 us
        // gives 1.500, so above 1 the variant is faster.
        const double base = host::median(variants[0].rounds);
        for (Variant& v : variants)
            std::printf("%-10s %-26s %9.0f us  library / this %.3f\n", entry.name.c_str(), v.name.c_str(),
                        host::median(v.rounds), base / host::median(v.rounds));
    });
    return status;
}
