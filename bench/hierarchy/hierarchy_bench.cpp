// The contraction hierarchy beside the one-to-all search on one network: the
// build (one thread and all cores), its memory per node, point-to-point
// queries (the median of five rounds) and a 1,000 x 1,000 matrix beside
// viapath_matrix and BGL's Dijkstra, each as a ratio to one stp of the same
// binary in the same run. Hierarchy answers are checked against stp's and
// BGL's on the way.
//
//   viapath_bench_hierarchy [--network NY|BAY|gridN] [--threads N] [--data DIR]
//                           [--queries Q] [--matrix M] [--peer-matrix 0|1]
//
// --peer-matrix 0 leaves out viapath_matrix (the slowest part), for quick
// comparisons of hierarchy builds.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "engine/network_handle.h"
#include "hierarchy/bucket_matrix.h"
#include "hierarchy/hierarchy_build.h"
#include "hierarchy/hierarchy_query.h"
#include "peers.h"
#include "road_networks.h"
#include "viapath_ext.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// An unknown name gives a network without links, which main takes as the sign to stop with an
// error.
bench::RoadNetwork networkNamed(const std::string& name, const std::string& data) {
    if (name == "NY" || name == "BAY") return bench::readPaceXz(data + "/" + name + ".gr.xz", name);
    // rfind with position 0 tests the prefix alone, and the side is read from the fifth character
    // on: "grid200" gives a 200 x 200 grid.
    if (name.rfind("grid", 0) == 0) {
        const int side = std::atoi(name.c_str() + 4);
        return bench::makeGrid(side, side, 0.38, name);
    }
    return {};
}

// Writes the hierarchy into the caller's h and ends the process on a status other than kDone, so a
// returned time means that h is complete.
double buildSeconds(viapath::Engine& engine, unsigned threads, viapath::Hierarchy& h) {
    viapath::HierarchyBuildOptions options;
    options.threads = threads;
    const Clock::time_point start = Clock::now();
    if (viapath::buildHierarchy(engine.network().forward(), options, h) !=
        viapath::HierarchyBuildStatus::kDone) {
        std::fprintf(stderr, "build failed\n");
        std::exit(1);
    }
    return secondsSince(start);
}

}  // namespace

int main(int argc, char** argv) {
    std::string data = VIAPATH_SHARED_DATA, name = "NY";
    // hardware_concurrency may return 0 when the number of cores is unknown; the maximum keeps at
    // least one thread.
    unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    std::size_t queries = 10000, matrixSide = 1000;
    bool peerMatrix = true;
    // Arguments are read as pairs of flag and value. A last flag without a value is left out, and
    // an unknown flag is skipped together with its value.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--threads") threads = static_cast<unsigned>(std::atoi(argv[i + 1]));
        else if (flag == "--data") data = argv[i + 1];
        else if (flag == "--network") name = argv[i + 1];
        else if (flag == "--queries") queries = static_cast<std::size_t>(std::atol(argv[i + 1]));
        else if (flag == "--matrix") matrixSide = static_cast<std::size_t>(std::atol(argv[i + 1]));
        else if (flag == "--peer-matrix") peerMatrix = std::atoi(argv[i + 1]) != 0;
    }
    const bench::RoadNetwork net = networkNamed(name, data);
    if (net.links.empty()) {
        std::fprintf(stderr, "no network %s (data in %s)\n", name.c_str(), data.c_str());
        return 1;
    }
    // The links enter through the C interface, which has no network argument; the engine used
    // below is the one of the default network.
    for (const bench::LinkCall& l : net.links)
        InsLink(l.linkId, l.nodeA, l.nodeB, l.length, l.direction);
    viapath::Engine& engine = viapath::defaultNetwork().engine;
    // Sources and targets come from different seeds, so that the matrix is not a set of nodes
    // against itself.
    const std::vector<std::int32_t> sources = bench::pickSources(net, matrixSide, 1);
    const std::vector<std::int32_t> targets = bench::pickSources(net, matrixSide, 2);
    // The checks below search from the first 20 sources.
    if (sources.size() < 20 || targets.empty()) {
        std::fprintf(stderr, "--matrix %zu gives %zu sources: the checks need at least 20\n",
                     matrixSide, sources.size());
        return 1;
    }

    // One stp: the median of a few.
    std::vector<double> stpTimes;
    // Nine searches from nine sources; the check for at least 20 sources above keeps this index in
    // range.
    for (int r = 0; r < 9; ++r) {
        const Clock::time_point start = Clock::now();
        engine.stp(sources[r]);
        stpTimes.push_back(secondsSince(start));
    }
    // After nth_element, index 4 holds the median of the nine times; the rest need not be sorted.
    std::nth_element(stpTimes.begin(), stpTimes.begin() + 4, stpTimes.end());
    const double stp = stpTimes[4];

    viapath::Hierarchy h;
    const double buildOne = buildSeconds(engine, 1, h);
    // Both builds write to the same h, so the queries and matrices below run on the later one,
    // built with all threads. With one thread the first build stands for both and its time is
    // printed twice.
    const double buildAll = threads > 1 ? buildSeconds(engine, threads, h) : buildOne;
    const double bytesPerNode = static_cast<double>(h.bytes()) / h.nodeCount();

    const viapath::NodeIds& ids = engine.network().nodes();
    // Made after the last build, so that it searches the finished hierarchy.
    viapath::HierarchyQuery query(h);
    std::size_t mismatches = 0;
    // One stp answers for a whole row of targets: the inner loop reads its distances through pv
    // while the hierarchy runs a separate query for each pair.
    for (std::size_t s = 0; s < 20; ++s) {  // against stp, every target of the matrix
        engine.stp(sources[s]);
        for (std::int32_t t : targets) {
            const double expected = engine.pv(t, 1);
            const viapath::ExactLength d = query.distance(ids.find(sources[s]), ids.find(t));
            // A pair without a route has no length to convert, so it becomes 1e38 and counts as
            // equal only if pv gives that same number. Other lengths go back from the exact
            // integer scale to double.
            const double got = d == viapath::kNoExactLength ? 1e38 : h.scale.toDouble(d);
            // The comparison has no tolerance: a difference in the last bit counts as a mismatch.
            mismatches += got != expected;
        }
    }
    // BGL's Dijkstra from the same 20 sources: its time per one-to-all
    // search, and its distances as an answer found independently.
    const std::unique_ptr<bench::OneToAll> bgl = bench::makeBgl(bench::arcsOf(net));
    std::size_t bglMismatches = 0;
    double bglTotal = 0;
    for (std::size_t s = 0; s < 20; ++s) {
        // The clock covers the search alone; the comparisons below it run outside the measured
        // time.
        const Clock::time_point begin = Clock::now();
        bgl->run(static_cast<std::uint32_t>(sources[s] - 1));
        bglTotal += secondsSince(begin);
        for (std::int32_t t : targets) {
            // BGL's graph is indexed by node number minus 1, while the hierarchy takes the index
            // that ids.find gives for the node number.
            const float expected = bgl->distance(static_cast<std::uint32_t>(t - 1));
            const viapath::ExactLength d = query.distance(ids.find(sources[s]), ids.find(t));
            const double got = d == viapath::kNoExactLength ? bench::kUnreached
                                                             : h.scale.toDouble(d);
            // Widening a float to double is exact, so this holds equal only those lengths that a
            // float32 search reaches to the last bit.
            bglMismatches += got != static_cast<double>(expected);
        }
    }
    const double bglRun = bglTotal / 20;

    std::vector<viapath::NodeIndex> from, to;
    // The stride of 7 pairs sources with targets further along the list: queries 0, 1 and 2 take
    // targets 3, 10 and 17. With 1,000 sources and 1,000 targets the pairs repeat after 1,000
    // queries, so 10,000 queries go ten times through the same pairs. The indices are looked up
    // here to keep ids.find out of the timed loop.
    for (std::size_t i = 0; i < queries; ++i) {
        from.push_back(ids.find(sources[i % sources.size()]));
        to.push_back(ids.find(targets[(i * 7 + 3) % targets.size()]));
    }
    // The median of five rounds over the same pairs: other work on the
    // machine moves single rounds by a quarter and more.
    double checksum = 0;
    std::vector<double> rounds;
    Clock::time_point start;
    for (int r = 0; r < 5; ++r) {
        start = Clock::now();
        // The sum is printed at the end, which keeps the compiler from dropping the queries as
        // unused.
        for (std::size_t i = 0; i < queries; ++i)
            checksum += static_cast<double>(query.distance(from[i], to[i]));
        rounds.push_back(secondsSince(start));
    }
    // Index 2 is the median of the five rounds.
    std::nth_element(rounds.begin(), rounds.begin() + 2, rounds.end());
    const double perQuery = rounds[2] / static_cast<double>(queries);
    std::size_t settled = 0, scanned = 0;  // counted apart: the timed loop only queries
    for (std::size_t i = 0; i < queries; ++i) {
        query.distance(from[i], to[i]);
        // The counters are read right after their query and summed; the report divides them by the
        // number of queries.
        settled += query.settledNodes();
        scanned += query.scannedEdges();
    }

    // Node numbers are turned into indices before the clock starts, so the matrix times hold no
    // lookups.
    std::vector<viapath::NodeIndex> s(sources.size()), t(targets.size());
    for (std::size_t i = 0; i < sources.size(); ++i) s[i] = ids.find(sources[i]);
    for (std::size_t i = 0; i < targets.size(); ++i) t[i] = ids.find(targets[i]);
    std::vector<double> cells(s.size() * t.size());
    // Each call overwrites the same cells, so the comparison with viapath_matrix sees the result
    // of the run with all threads.
    auto matrixSeconds = [&](unsigned n) {
        const Clock::time_point begin = Clock::now();
        viapath::bucketMatrix(h, s.data(), s.size(), t.data(), t.size(), n, cells.data());
        return secondsSince(begin);
    };
    const double chMatrixOne = matrixSeconds(1);
    const double chMatrixAll = matrixSeconds(threads);
    double dijkstraMatrixAll = 0;
    std::size_t matrixMismatches = 0;
    // Without the peer matrix its time and the mismatch count stay 0. The report then shows a
    // ratio of 0, and "0 of N matrix cells" means that nothing was compared.
    if (peerMatrix) {
        std::vector<float> dijkstraCells(s.size() * t.size());
        start = Clock::now();
        viapath_matrix(sources.data(), static_cast<std::int32_t>(sources.size()),
                       targets.data(), static_cast<std::int32_t>(targets.size()),
                       static_cast<int>(threads), dijkstraCells.data());
        dijkstraMatrixAll = secondsSince(start);
        // Cells are matched by their flat position, so both matrices must use the same order of
        // rows and columns.
        for (std::size_t i = 0; i < cells.size(); ++i)
            matrixMismatches += cells[i] != static_cast<double>(dijkstraCells[i]);
    }

    std::printf("%s: %d nodes, %zu links, %u threads, checksum %.0f\n", name.c_str(),
                net.nodeCount, net.links.size(), threads, checksum);
    std::printf("stp                      %10.3f ms\n", stp * 1e3);
    std::printf("build, 1 thread          %10.3f s   %8.1f stp\n", buildOne, buildOne / stp);
    std::printf("build, %2u threads        %10.3f s   %8.1f stp\n", threads, buildAll,
                buildAll / stp);
    std::printf("memory                   %10.1f bytes per node (%zu edges)\n", bytesPerNode,
                h.edges.size());
    // Ratios to stp are free of units: an stp of 20 ms and a query of 10 us give 2,000.
    std::printf("query                    %10.2f us  stp/query %8.0f\n", perQuery * 1e6,
                stp / perQuery);
    std::printf("search space             %10.0f nodes settled, %.0f edges read a query\n",
                static_cast<double>(settled) / static_cast<double>(queries),
                static_cast<double>(scanned) / static_cast<double>(queries));
    std::printf("BGL Dijkstra, one-to-all %10.3f ms  %8.2f stp  BGL/query %8.0f\n", bglRun * 1e3,
                bglRun / stp, bglRun / perQuery);
    // BGL's matrix time is an estimate, the mean of its 20 searches times the number of rows: 50
    // ms a search over 1,000 rows gives 50 s. It stands beside the hierarchy's time on one thread,
    // as those searches ran on one.
    std::printf("matrix %zux%zu, 1 thread  %10.3f s   BGL %zu rows (from 20) %.2f s: ratio %.0f\n",
                s.size(), t.size(), chMatrixOne, s.size(), bglRun * s.size(),
                bglRun * s.size() / chMatrixOne);
    std::printf("matrix, %2u threads       %10.3f s   viapath_matrix %.3f s: ratio %.0f\n",
                threads, chMatrixAll, dijkstraMatrixAll, dijkstraMatrixAll / chMatrixAll);
    std::printf("float sums exact: %s; differences from stp: %zu of %zu queries, %zu of %zu "
                "matrix cells\n",
                h.floatSumsExact() ? "yes" : "no", mismatches, 20 * targets.size(),
                matrixMismatches, cells.size());
    std::printf("differences from BGL's float32 Dijkstra: %zu of %zu queries\n", bglMismatches,
                20 * targets.size());
    // Differences are reported in the text alone; the exit status is 0 even when there are some.
    return 0;
}
