// viapath_matrix against Boost.Graph on NY: a 1,000 x 1,000 matrix (sources
// and targets drawn from fixed seeds), BGL as 1,000 CSR Dijkstra searches on
// the same number of std::threads, each thread with its own distance and
// predecessor arrays. Both results are compared cell by cell. Then viapath's
// scaling: one thread against all cores.
//
//   viapath_bench_matrix [--threads N] [--repeat R] [--data DIR]
#include <boost/graph/dijkstra_shortest_paths_no_color_map.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "bgl_csr.h"
#include "road_networks.h"
#include "viapath_ext.h"

namespace {

using Clock = std::chrono::steady_clock;

using bench::CsrGraph;
using bench::csrOf;

// Rows handed out one at a time to `threads` threads, each with its own state.
std::vector<float> bglMatrix(const CsrGraph& g, const std::vector<std::int32_t>& sources,
                             const std::vector<std::int32_t>& targets, unsigned threads) {
    // Uses the row order of viapath_matrix, since main compares the two results by flat position.
    const std::size_t n = boost::num_vertices(g), m = targets.size();
    std::vector<float> out(sources.size() * m);
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            // Allocated once per thread and reused for its rows; the Dijkstra call initialises
            // both arrays at its start, so nothing carries over from the row before.
            std::vector<float> dist(n);
            std::vector<std::uint32_t> pred(n);
            // The atomic increment hands each row to exactly one thread, and a thread ends when
            // its number is past the last row. Threads write to separate rows of out, so no lock
            // is needed. With 4 threads and 1,000 rows the counter ends at 1,004.
            for (std::size_t r; (r = next++) < sources.size();) {
                boost::dijkstra_shortest_paths_no_color_map(
                    g, static_cast<std::uint32_t>(sources[r] - 1),
                    boost::predecessor_map(pred.data()).distance_map(dist.data()).weight_map(
                        boost::get(&bench::CsrWeight::w, g)));
                for (std::size_t c = 0; c < m; ++c) {
                    // Boost marks an unreached vertex with the largest float. It is turned into
                    // infinity because the comparison in main goes by bits, and there the two
                    // marks would differ.
                    const float d = dist[targets[c] - 1];
                    out[r * m + c] = d == std::numeric_limits<float>::max()
                                         ? std::numeric_limits<float>::infinity()
                                         : d;
                }
            }
        });
    // The threads hold references to locals of this function, so they must end before it returns.
    for (std::thread& t : pool) t.join();
    return out;
}

// A failed call ends the process with the library's message, so no time or comparison is taken
// from an incomplete matrix.
std::vector<float> viapathMatrix(const std::vector<std::int32_t>& sources,
                                 const std::vector<std::int32_t>& targets, int threads) {
    std::vector<float> out(sources.size() * targets.size());
    const int status =
        viapath_matrix(sources.data(), static_cast<std::int32_t>(sources.size()), targets.data(),
                       static_cast<std::int32_t>(targets.size()), threads, out.data());
    if (status != VIAPATH_OK) {
        std::fprintf(stderr, "viapath_matrix: %d %s\n", status, viapath_last_error());
        std::exit(1);
    }
    return out;
}

// The best of `repeat` runs, in seconds.
template <class Run>
double best(int repeat, Run run) {
    // Infinity makes the first run the fastest so far. The minimum is kept because other work on
    // the machine can only lengthen a run.
    double fastest = std::numeric_limits<double>::infinity();
    for (int i = 0; i < repeat; ++i) {
        const auto start = Clock::now();
        run();
        fastest = std::min(fastest, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return fastest;
}

}  // namespace

int main(int argc, char** argv) {
    std::string data = VIAPATH_SHARED_DATA;
    unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    int repeat = 3;
    // Flags and values come in pairs; a last flag without a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--threads") threads = static_cast<unsigned>(std::atoi(argv[i + 1]));
        else if (flag == "--repeat") repeat = std::atoi(argv[i + 1]);
        else if (flag == "--data") data = argv[i + 1];
    }
    const bench::RoadNetwork net = bench::nyInLibrary(data);
    // Built once and outside the timing, so BGL is measured on its searches and not on the making
    // of the graph.
    const CsrGraph g = csrOf(bench::arcsOf(net));
    const std::vector<std::int32_t> sources = bench::pickSources(net, 1000, 1);
    const std::vector<std::int32_t> targets = bench::pickSources(net, 1000, 2);
    std::printf("NY: %d nodes, %zu links; %zu x %zu matrix; %u threads; best of %d\n",
                net.nodeCount, net.links.size(), sources.size(), targets.size(), threads, repeat);

    std::vector<float> ours, theirs;
    viapathMatrix(sources, targets, static_cast<int>(threads));  // the first merges the links
    // Both timed calls allocate their result matrix; BGL's also includes starting the threads and
    // allocating their arrays.
    const double tOurs = best(repeat, [&] { ours = viapathMatrix(sources, targets, static_cast<int>(threads)); });
    const double tBgl = best(repeat, [&] { theirs = bglMatrix(g, sources, targets, threads); });
    std::size_t differ = 0;
    // Compares the four bytes of each float, which is stricter than ==: 0.0 and -0.0 count as
    // different.
    for (std::size_t i = 0; i < ours.size(); ++i) differ += std::memcmp(&ours[i], &theirs[i], 4) != 0;
    // BGL's time over viapath's, so a value above 1 means that viapath is faster.
    std::printf("viapath_matrix   %8.3f s\nBGL CSR Dijkstra %8.3f s\nviapath / BGL speed-up %.2fx; "
                "cells that differ: %zu of %zu\n",
                tOurs, tBgl, tBgl / tOurs, differ, ours.size());

    // The same matrix on one thread gives the base for the scaling: 8 s against 2 s is 4.00x, and
    // on 8 threads that is 0.50 x cores.
    const double tOne = best(repeat, [&] { viapathMatrix(sources, targets, 1); });
    std::printf("viapath 1 thread %8.3f s, %u threads %8.3f s: scaling %.2fx = %.2f x cores\n", tOne,
                threads, tOurs, tOne / tOurs, tOne / tOurs / threads);
    return 0;
}
