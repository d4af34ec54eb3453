// Every node within a distance of a source on NY, for radii that hold about
// 100, 1,000, 10,000 and 100,000 nodes and the whole network:
//   viapath_within            the library's search stopped at the limit;
//   stp + pv filter           a whole search, then the nodes within (what a
//                             host without the call does);
//   BGL stopped at the limit  Boost.Graph's CSR Dijkstra with a visitor that
//                             ends it at the first vertex beyond the limit;
//   BGL whole                 the same search to its end.
// Each answer's node set and float distances are checked against BGL's.
//
//   viapath_bench_within [--sources S] [--data DIR]
#include <boost/graph/dijkstra_shortest_paths_no_color_map.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "bgl_csr.h"
#include "road_networks.h"
#include "viapath_ext.h"

namespace {

using Clock = std::chrono::steady_clock;

using bench::CsrGraph;
using bench::csrOf;

// (node id, distance) pairs sorted by id, for comparing answers.
using Answer = std::vector<std::pair<std::int32_t, float>>;

struct Beyond {};  // thrown by the visitor to end the search

struct StopBeyond : boost::default_dijkstra_visitor {
    const float* dist;
    double limit;
    template <class Graph>
    void examine_vertex(std::uint32_t v, const Graph&) const {
        if (static_cast<double>(dist[v]) > limit) throw Beyond{};
    }
};

Answer bgl(const CsrGraph& g, std::int32_t source, double limit, bool stop) {
    const std::size_t n = boost::num_vertices(g);
    std::vector<float> dist(n);
    std::vector<std::uint32_t> pred(n);
    const auto s = static_cast<std::uint32_t>(source - 1);
    const auto named = boost::predecessor_map(pred.data()).distance_map(dist.data()).weight_map(
        boost::get(&bench::CsrWeight::w, g));
    try {
        if (stop)
            boost::dijkstra_shortest_paths_no_color_map(
                g, s, named.visitor(StopBeyond{{}, dist.data(), limit}));
        else
            boost::dijkstra_shortest_paths_no_color_map(g, s, named);
    } catch (const Beyond&) {
    }
    Answer out;
    for (std::size_t v = 0; v < n; ++v)
        if (static_cast<double>(dist[v]) <= limit && dist[v] < std::numeric_limits<float>::max())
            out.emplace_back(static_cast<std::int32_t>(v + 1), dist[v]);
    return out;
}

// The call alone, as timed: nodes and distances into the host's arrays.
std::int32_t viapathWithin(std::int32_t source, double limit, std::vector<std::int32_t>& nodes,
                           std::vector<float>& dist) {
    std::int32_t count = 0;
    const int status = viapath_within(source, limit, nodes.data(), dist.data(), nullptr, nullptr,
                                      static_cast<std::int32_t>(nodes.size()), &count);
    if (status != VIAPATH_OK) {
        std::fprintf(stderr, "viapath_within: %d %s\n", status, viapath_last_error());
        std::exit(1);
    }
    return count;
}

Answer viapathAnswer(std::int32_t source, double limit, std::vector<std::int32_t>& nodes,
                     std::vector<float>& dist) {
    const std::int32_t count = viapathWithin(source, limit, nodes, dist);
    Answer out;
    for (std::int32_t i = 0; i < count; ++i) out.emplace_back(nodes[i], dist[i]);
    std::sort(out.begin(), out.end());
    return out;
}

Answer stpFiltered(std::int32_t source, double limit, std::int32_t nodeCount) {
    stp(source);
    Answer out;
    for (std::int32_t v = 1; v <= nodeCount; ++v) {
        const float d = static_cast<float>(pv(v, 1));
        if (d != VIAPATH_UNREACHED && static_cast<double>(d) <= limit) out.emplace_back(v, d);
    }
    return out;
}

// Mean seconds of run(source) over the sources.
template <class Run>
double mean(const std::vector<std::int32_t>& sources, Run run) {
    const auto start = Clock::now();
    for (const std::int32_t s : sources) run(s);
    return std::chrono::duration<double>(Clock::now() - start).count() /
           static_cast<double>(sources.size());
}

bool same(const Answer& a, const Answer& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](const auto& x, const auto& y) {
               return x.first == y.first && std::memcmp(&x.second, &y.second, sizeof(float)) == 0;
           });
}

}  // namespace

int main(int argc, char** argv) {
    std::string data = VIAPATH_SHARED_DATA;
    std::size_t sourceCount = 20;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--sources") sourceCount = static_cast<std::size_t>(std::atoi(argv[i + 1]));
        else if (flag == "--data") data = argv[i + 1];
    }
    const bench::RoadNetwork net = bench::nyInLibrary(data);
    const CsrGraph g = csrOf(bench::arcsOf(net));
    const std::vector<std::int32_t> sources = bench::pickSources(net, sourceCount, 3);
    std::vector<std::int32_t> nodes(static_cast<std::size_t>(net.nodeCount));
    std::vector<float> dist(nodes.size());
    stp(sources[0]);  // the first search lays the network out
    std::printf("NY: %d nodes; %zu sources; mean ms per source; answers checked against BGL\n",
                net.nodeCount, sources.size());
    std::printf("%9s %9s %9s %9s %9s %9s %8s %8s\n", "limit", "nodes", "within", "stp+pv",
                "BGL stop", "BGL all", "stp/wi", "BGLst/wi");
    for (const double limit : {2000.0, 7000.0, 25000.0, 90000.0, 1e30}) {
        std::size_t reached = 0, differ = 0;
        for (const std::int32_t s : sources) {
            const Answer want = bgl(g, s, limit, true);
            reached += want.size();
            differ += !same(viapathAnswer(s, limit, nodes, dist), want);
            differ += !same(stpFiltered(s, limit, net.nodeCount), want);
            differ += !same(bgl(g, s, limit, false), want);
        }
        const double tWithin =
            mean(sources, [&](std::int32_t s) { viapathWithin(s, limit, nodes, dist); });
        const double tStp =
            mean(sources, [&](std::int32_t s) { stpFiltered(s, limit, net.nodeCount); });
        const double tStop = mean(sources, [&](std::int32_t s) { bgl(g, s, limit, true); });
        const double tAll = mean(sources, [&](std::int32_t s) { bgl(g, s, limit, false); });
        std::printf("%9.0g %9zu %9.3f %9.3f %9.3f %9.3f %7.1fx %7.1fx%s\n", limit,
                    reached / sources.size(), tWithin * 1e3, tStp * 1e3, tStop * 1e3, tAll * 1e3,
                    tStp / tWithin, tStop / tWithin, differ ? "  ANSWERS DIFFER" : "");
    }
    return 0;
}
