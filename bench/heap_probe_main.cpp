// Compares other queues with viapath's on the same arrays, through the same
// search loop: every distance and every predecessor must be identical, then
// each is timed (median of 7 rounds of 16 searches).
//   viapath_bench_heap_probe [--data=DIR] NETWORK...
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "heap_probe.h"
#include "workloads.h"

int main(int argc, char** argv) {
    using namespace bench;
    int status = 0;
    forEachProbeNetwork(probeOptions(argc, argv, 7), [&](const NetworkEntry& entry, const RoadNetwork& net,
                                                         const ArcArrays& arcs, const viapath::SearchGraph& g) {
        const auto library = makeLibraryQueueSearch(g);
        const auto other = makeFourAryEntrySearch(g);
        const auto sources = pickSources(net, 16, 4242);
        std::size_t differ = 0;
        for (std::int32_t s : sources) {
            library->run(static_cast<std::uint32_t>(s - 1));
            other->run(static_cast<std::uint32_t>(s - 1));
            for (std::uint32_t v = 0; v < arcs.nodeCount; ++v)
                differ += (other->distances()[v] != library->distances()[v]) +
                          (other->predecessors()[v] != library->predecessors()[v]);
        }
        auto time = [&](auto&& one) {
            std::vector<double> rounds;
            for (int r = 0; r < 7; ++r) {
                const auto t0 = std::chrono::steady_clock::now();
                for (std::int32_t s : sources) one(static_cast<std::uint32_t>(s - 1));
                rounds.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() / 16);
            }
            std::sort(rounds.begin(), rounds.end());
            return rounds[3];
        };
        const double tv = time([&](std::uint32_t s) { library->run(s); });
        const double tl = time([&](std::uint32_t s) { other->run(s); });
        std::printf("%-10s distances or predecessors differing: %zu; viapath queue %.0f us, "
                    "4-ary (key, node) heap %.0f us, ratio %.2f\n",
                    entry.name.c_str(), differ, tv, tl, tv / tl);
        status |= differ != 0;
    });
    return status;
}
