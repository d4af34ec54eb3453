// The via list's pass alone: one stps on a topology file, then ViaList::rebuild over its
// results again and again (the searches are left out, so that a change of the pass shows).
//
//   viapath_bench_via_pass TOPOLOGY_FILE A_ID B_ID [ROUNDS]
// prints: entries median_ms of ROUNDS rebuilds, and a checksum of the list and positions
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/engine.h"
#include "files/topology_reader.h"

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s TOPOLOGY_FILE A_ID B_ID [ROUNDS]\n", argv[0]);
        return 2;
    }
    const int rounds = argc > 4 ? std::atoi(argv[4]) : 101;
    viapath::Engine engine;
    if (viapath::loadTopologyFile(engine.network(), argv[1]) != viapath::TopologyLoad::kLoaded) return 3;
    const std::int32_t a = std::atoi(argv[2]), b = std::atoi(argv[3]);
    if (!engine.stps(a, b)) return 4;
    const viapath::NodeIds& nodes = engine.network().nodes();
    const viapath::NodeIndex end = nodes.find(b);
    viapath::ViaList list;
    list.reserve(nodes.size());
    std::vector<double> ms;
    for (int r = 0; r < rounds; ++r) {
        const auto t0 = std::chrono::steady_clock::now();
        list.rebuild(nodes, engine.forwardResults(), engine.reverseResults(), end);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    std::uint64_t sum = 0;
    for (std::size_t k = 1; k <= list.size(); ++k) sum = sum * 31 + static_cast<std::uint32_t>(list.nodeId(k));
    for (viapath::NodeIndex v = 0; v < nodes.size(); ++v)
        sum = sum * 31 + list.positionOf(v, nodes.id(v));
    std::printf("%zu %.4f %016llx\n", list.size(), ms[ms.size() / 2], static_cast<unsigned long long>(sum));
    return 0;
}
