// viapath beside its peers on the same networks in the same run.
//
//   viapath_bench [--data=DIR] [--out=DIR] [--max-grid-nodes=N] [--reps=N]
//                 [--only=REGEX] [benchmark flags]
//   viapath_bench --memory=NETWORK [--memory-path=inslink|oneway|topo|bgl] [--out=DIR]
//                 one memory measurement (a topology file goes to DIR), one line out
//   viapath_bench --write-topology=NETWORK --out=DIR   DIR/NETWORK.topo, for the floor hosts
//   viapath_bench --profile=NETWORK [--repeat=N]   searches only, for callgrind
//
// Every network is first loaded into every implementation and the distances
// of several sources compared; only when all agree are times taken. The
// medians then go into OUT/table.md and OUT/growth.dat.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "files/topology_reader.h"
#include "memory_probe.h"
#include "workloads.h"

#ifndef VIAPATH_SHARED_DATA
// The fallback is relative, so it resolves against the directory the program is run from, not the
// one this source lies in. A build that defines the macro, or --data=DIR, replaces it.
#define VIAPATH_SHARED_DATA "../shared/data"
#endif

namespace bench {
namespace {

// An empty memory, writeTopology or profile means the mode was not asked for. main tests them in
// that order, so if two are given the earlier one decides what runs.
struct Options {
    std::string dataDir = VIAPATH_SHARED_DATA;
    std::string outDir = ".";
    // Reaches catalogue only on the benchmark path; the memory, topology and profile modes pass a
    // fixed 4000000 instead.
    long maxGridNodes = 4000000;
    int reps = 5;
    std::string memory, profile;
    std::string memoryPath = "inslink";
    int repeat = 20;
    std::string writeTopology;
};

// Sizes noted while a network is loaded for the agreement check, so that writeTables can print
// them at the end without loading it again.
struct Shape {
    std::size_t nodes = 0, links = 0, arcs = 0;
};

std::map<std::string, Shape> shapes;
// The key is the name given to add, without the repetition and minimum-time suffixes that Google
// Benchmark appends when printing, so median can look up the same strings.
std::map<std::string, double> medians;  // benchmark name -> median, microseconds
// registerLoading builds its file paths from this at registration, so main has to set it first.
std::string topoDir;

// Collects the medians while the console shows the run.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    MedianReporter() : ConsoleReporter(OO_Tabular) {}
    // Picks out one value per benchmark and then hands the runs on unchanged, so the console
    // output stays complete. Mean, deviation and other aggregates are passed over.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            const bool isMedian = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            // A run of one repetition has no aggregates: its one time stands in.
            if (isMedian || (r.run_type == Run::RT_Iteration && r.repetitions <= 1))
                medians[r.run_name.function_name] = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

// Registers one benchmark under the settings shared by them all, so that their medians can be
// divided by each other. Reporting aggregates only hides the single repetitions, and the median
// aggregate is what MedianReporter keeps.
template <class F>
void add(const std::string& name, const Options& o, F f) {
    benchmark::RegisterBenchmark(name.c_str(), f)
        ->Unit(benchmark::kMicrosecond)
        ->Repetitions(o.reps)
        ->ReportAggregatesOnly(true)
        ->MinTime(0.1);
}

// Nothing is measured here: the bodies run later, inside RunSpecifiedBenchmarks, and therefore
// capture the entry by value. Each asks current for its workload before the timed loop, so loading
// a network stays out of the times.
void registerSearches(const NetworkEntry& entry, const Options& o) {
    const std::string& g = entry.name;
    add("stp/viapath/" + g, o, [entry](benchmark::State& st) {
        Workload& w = current(entry);
        std::size_t i = 0;
        // Going round the sources spreads the time over several starting points. The index begins
        // at 0 in each call of the body, so viapath and its peers see the same sequence.
        for (auto _ : st) benchmark::DoNotOptimize(w.engine->stp(w.sources[i++ % w.sources.size()]));
    });
    // A pointer to member names a field without needing a loaded workload, so one body serves
    // every peer and finds the actual object when it runs.
    const struct {
        const char* name;
        std::unique_ptr<OneToAll> Workload::*impl;
    } peers[] = {{"bgl", &Workload::bgl}, {"lemon", &Workload::lemon}, {"bfs", &Workload::bfs},
                 {"oracle", &Workload::oracle}, {"core_given_order", &Workload::coreGiven},
                 {"core_bfs_order", &Workload::coreBfsOrder}};
    for (const auto& p : peers) {
        // Where the entry does not ask for the oracle no benchmark is registered; its median is
        // then NAN and the table shows n/a.
        if (p.impl == &Workload::oracle && !entry.oracle) continue;
        auto member = p.impl;
        add(std::string("stp/") + p.name + "/" + g, o, [entry, member](benchmark::State& st) {
            Workload& w = current(entry);
            OneToAll& impl = *(w.*member);
            std::size_t i = 0;
            for (auto _ : st) {
                // The sources are node numbers counted from 1 while the peers index from 0, so
                // node 1 becomes vertex 0.
                impl.run(static_cast<std::uint32_t>(w.sources[i++ % w.sources.size()] - 1));
                // run returns nothing to hold on to, so this makes its writes to memory count as
                // used and keeps the compiler from dropping them.
                benchmark::ClobberMemory();
            }
        });
    }
    // Via searches are timed only on entries marked real, and writeTables skips the others in its
    // stps section to match.
    if (!entry.real) return;
    add("stps/viapath/" + g, o, [entry](benchmark::State& st) {
        Workload& w = current(entry);
        std::size_t i = 0;
        for (auto _ : st) {
            // Start and end are neighbours in the source list, wrapping at its end: three sources
            // give the pairs 0-1, 1-2 and 2-0.
            const std::int32_t a = w.sources[i % w.sources.size()];
            const std::int32_t b = w.sources[(i + 1) % w.sources.size()];
            ++i;
            benchmark::DoNotOptimize(w.engine->stps(a, b));
        }
    });
}

// Reads of the results of one via search on `entry`, as a host makes them.
void registerQueries(const NetworkEntry& entry, const Options& o) {
    using QueryFn = std::int64_t (*)(viapath::Engine&, const std::vector<std::int32_t>&, std::size_t);
    // Lambdas without captures convert to plain function pointers, so all queries share one timed
    // loop and each pays the same indirect call.
    const struct {
        const char* name;
        QueryFn fn;
    } queries[] = {
        {"pi_predecessor", [](viapath::Engine& e, const std::vector<std::int32_t>& ids, std::size_t i) {
             // The mask wraps the index over the 1024 ids asked for below without a division: i =
             // 1025 reads ids[1].
             return std::int64_t{e.pi(ids[i & 1023], 1)};
         }},
        {"pi_successor", [](viapath::Engine& e, const std::vector<std::int32_t>& ids, std::size_t i) {
             return std::int64_t{e.pi(ids[i & 1023], -1)};
         }},
        {"pv_distance", [](viapath::Engine& e, const std::vector<std::int32_t>& ids, std::size_t i) {
             return static_cast<std::int64_t>(e.pv(ids[i & 1023], 1));
         }},
        {"pi_via_position", [](viapath::Engine& e, const std::vector<std::int32_t>& ids, std::size_t i) {
             return std::int64_t{e.pi(ids[i & 1023], 0)};
         }},
        {"pi_via_entry", [](viapath::Engine& e, const std::vector<std::int32_t>& ids, std::size_t i) {
             // Maps a node number onto the via positions 1 to 5000, so 12000 reads position 2001.
             // Position 0 is left out because pi(0, 0) is read as the entry count.
             return std::int64_t{e.pi(0, 1 + ids[i & 1023] % 5000)};
         }},
        {"pv_via_total", [](viapath::Engine& e, const std::vector<std::int32_t>& ids, std::size_t i) {
             return static_cast<std::int64_t>(e.pv(0, 1 + ids[i & 1023] % 5000));
         }},
        {"route_readback", [](viapath::Engine& e, const std::vector<std::int32_t>& ids, std::size_t) {
             // Back from the end node (ids[1]) along pi(n, 1) to the start.
             std::int64_t links = 0;
             // The walk ends at a negative answer or at a node that is its own predecessor. Only
             // steps taken are counted, so a route through 4 nodes gives 3.
             for (std::int32_t v = ids[1];;) {
                 const std::int32_t p = e.pi(v, 1);
                 if (p < 0 || p == v) break;
                 v = p;
                 ++links;
             }
             return links;
         }},
        {"via_first_1000", [](viapath::Engine& e, const std::vector<std::int32_t>&, std::size_t) {
             std::int64_t sum = 0;
             // One timed call makes 2000 reads, two for each position, so its row in the query
             // table covers the whole block and not a single read.
             for (std::int32_t k = 1; k <= 1000; ++k)
                 sum += e.pi(0, k) + static_cast<std::int64_t>(e.pv(0, k));
             return sum;
         }},
    };
    for (const auto& q : queries) {
        // q refers into a local array that is gone by the time the benchmark runs, so the pointer
        // itself is copied into the lambda.
        const QueryFn fn = q.fn;
        add(std::string("query/") + q.name + "/" + entry.name, o, [entry, fn](benchmark::State& st) {
            Workload& w = current(entry);
            std::vector<std::int32_t> ids = pickSources(w.net, 1024, 77);
            // The ends of the search below replace the first two ids, because route_readback
            // starts its walk at ids[1] and must start at the end node of that search.
            ids[0] = w.sources[0];
            ids[1] = w.sources[1];
            // A single search before the timed loop leaves the results that all the reads use.
            // After SkipWithError the loop body does not run, so a failed search gives no query
            // times.
            if (!w.engine->stps(ids[0], ids[1])) st.SkipWithError("stps failed");
            st.counters["via_entries"] = w.engine->pi(0, 0);
            std::size_t i = 0;
            for (auto _ : st) benchmark::DoNotOptimize(fn(*w.engine, ids, i++));
        });
    }
}

// From records to the first search: viapath through insLink and through the
// topology file, BGL through its CSR constructor.
void registerLoading(const NetworkEntry& entry, const Options& o) {
    const std::string topo = topoDir + "/" + entry.name + ".topo";
    add("load/viapath_inslink/" + entry.name, o, [entry](benchmark::State& st) {
        Workload& w = current(entry);
        for (auto _ : st) {
            // The engine is built and destroyed inside the timed body, so construction, loading,
            // the first search and teardown all count.
            auto engine = loadEngine(w.net);
            benchmark::DoNotOptimize(engine->stp(w.sources[0]));
        }
    });
    add("load/viapath_readtopofile/" + entry.name, o, [entry, topo](benchmark::State& st) {
        Workload& w = current(entry);
        // Written ahead of the loop, so the times cover reading the file and not producing it.
        if (!writeTopologyFile(w.net, topo)) {
            st.SkipWithError("cannot write the topology file");
            return;
        }
        {
            // A trial load in its own scope checks the outcome once, and its engine is gone before
            // timing starts. The loop below can then time the load without testing the result.
            viapath::Engine probe;
            if (viapath::loadTopologyFile(probe.network(), topo.c_str()) != viapath::TopologyLoad::kLoaded) {
                st.SkipWithError("the topology reader refused the file");
                return;
            }
        }
        for (auto _ : st) {
            viapath::Engine engine;
            benchmark::DoNotOptimize(viapath::loadTopologyFile(engine.network(), topo.c_str()));
            benchmark::DoNotOptimize(engine.stp(w.sources[0]));
        }
    });
    add("load/bgl_csr/" + entry.name, o, [entry](benchmark::State& st) {
        Workload& w = current(entry);
        for (auto _ : st) benchmark::DoNotOptimize(bglLoadAndSearch(w.net, w.sources[0]));
    });
}

// A benchmark that was not registered or was filtered out yields NAN. Ratios built from it are NAN
// too, and fmt turns them into n/a.
double median(const std::string& name) {
    const auto it = medians.find(name);
    return it == medians.end() ? NAN : it->second;
}

// The format must take exactly one double. Only NAN is replaced; an infinite ratio is printed as
// snprintf writes it.
std::string fmt(double v, const char* f = "%.1f") {
    if (std::isnan(v)) return "n/a";
    char b[64];
    std::snprintf(b, sizeof b, f, v);
    return b;
}

// Builds the whole report in memory and then sends the same text to the file and to stdout. It
// relies on main having filled shapes and agreement for each network and medians by running the
// benchmarks.
void writeTables(const std::vector<NetworkEntry>& networks, const Options& o,
                 const std::map<std::string, Agreement>& agreement) {
    std::ostringstream t;
    t << "### Agreement (checked before any time was taken)\n\n"
         "| network | nodes | links | arcs | distances compared per peer | BGL differ | LEMON differ | "
         "BFS reach differs | bad viapath predecessors | answers differing from the literal model |\n"
         "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n";
    for (const auto& s : networks) {
        const Shape& sh = shapes[s.name];
        // at throws for a network without an entry, whereas the shapes lookup above would quietly
        // insert zeros.
        const Agreement& a = agreement.at(s.name);
        t << "| " << s.name << " | " << sh.nodes << " | " << sh.links << " | " << sh.arcs << " | "
          << a.compared << " | " << a.bglDiffer << " | " << a.lemonDiffer << " | " << a.floorDiffer
          << " | " << a.badPredecessors << " | "
          << (a.oracleCompared ? std::to_string(a.oracleDiffer) : std::string("not run")) << " |\n";
    }
    t << "\n### One-to-all search `stp` (median µs per search; ratios > 1 mean viapath is faster)\n\n"
         "| network | viapath | BGL | LEMON | BFS floor | literal list model | BGL / viapath | LEMON / viapath | "
         "viapath / BFS | model / viapath |\n|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n";
    // The layout rows come from the same pass as the search table but belong under a later
    // heading, so they wait here until that table is finished.
    std::ostringstream layout;
    std::ofstream dat(o.outDir + "/growth.dat");
    dat << "# nodes viapath bgl lemon bfs  (median us per search)\n";
    for (const auto& s : networks) {
        const double v = median("stp/viapath/" + s.name), b = median("stp/bgl/" + s.name),
                     l = median("stp/lemon/" + s.name), f = median("stp/bfs/" + s.name),
                     m = median("stp/oracle/" + s.name);
        // Peers are divided by viapath, so 300 µs against 200 µs shows 1.50. The BFS column is
        // turned round and shows how far viapath lies above the floor.
        t << "| " << s.name << " | " << fmt(v) << " | " << fmt(b) << " | " << fmt(l) << " | " << fmt(f)
          << " | " << fmt(m) << " | " << fmt(b / v, "%.2f") << " | " << fmt(l / v, "%.2f") << " | "
          << fmt(v / f, "%.2f") << " | " << fmt(m / v, "%.1f") << " |\n";
        const double cg = median("stp/core_given_order/" + s.name), cb = median("stp/core_bfs_order/" + s.name);
        // The first ratio is the gain from renumbering alone: 120 µs in the given order and 100 µs
        // breadth-first give 1.20.
        layout << "| " << s.name << " | " << fmt(cg) << " | " << fmt(cb) << " | " << fmt(cg / cb, "%.2f") << " | "
               << fmt(b / cb, "%.2f") << " | " << fmt(l / cb, "%.2f") << " | " << fmt(cb / f, "%.2f") << " |\n";
        // Only the entries not marked real go into the growth data. Values are streamed directly,
        // without fmt, so they stay plain numbers for plotting.
        if (!s.real) dat << shapes[s.name].nodes << " " << v << " " << b << " " << l << " " << f << "\n";
    }
    t << "\n### Layout probe: viapath's search code on its arrays in the given order and renumbered "
         "breadth-first (median µs)\n\n| network | given order | breadth-first order | given / bfs | "
         "BGL / bfs-ordered | LEMON / bfs-ordered | bfs-ordered / BFS floor |\n"
         "|---|---:|---:|---:|---:|---:|---:|\n"
      << layout.str();
    t << "\n### Via ranking `stps` against one `stp`\n\n| network | stps µs | stp µs | stps / stp |\n"
         "|---|---:|---:|---:|\n";
    for (const auto& s : networks) {
        if (!s.real) continue;
        const double v = median("stps/viapath/" + s.name), p = median("stp/viapath/" + s.name);
        t << "| " << s.name << " | " << fmt(v) << " | " << fmt(p) << " | " << fmt(v / p, "%.2f") << " |\n";
    }
    t << "\n### Queries after one `stps` on BAY (median µs per call)\n\n| query | µs |\n|---|---:|\n";
    // The map is sorted by name, so the rows come out alphabetically and not in registration
    // order. substr(6) cuts off "query/", leaving for instance pi_successor/BAY.
    for (const auto& [name, us] : medians)
        if (name.rfind("query/", 0) == 0) t << "| " << name.substr(6) << " | " << fmt(us, "%.4f") << " |\n";
    t << "\n### Loading: records to the first search (median ms)\n\n"
         "| network | viapath insLink + stp | viapath ReadTopoFile + stp | BGL CSR + search | "
         "insLink path / stp | ReadTopoFile path / stp | BGL / viapath insLink | "
         "BGL / viapath ReadTopoFile |\n"
         "|---|---:|---:|---:|---:|---:|---:|---:|\n";
    for (const auto& s : networks) {
        // Must match the condition under which main calls registerLoading; a network let through
        // only here would get a row of n/a.
        if (!s.real || s.name == "rome99") continue;
        const double ins = median("load/viapath_inslink/" + s.name),
                     rd = median("load/viapath_readtopofile/" + s.name),
                     bg = median("load/bgl_csr/" + s.name), p = median("stp/viapath/" + s.name);
        // Dividing by 1000 turns microseconds into milliseconds, while the ratios use the raw
        // values: 45000 µs of loading prints as 45.0, and against a 9000 µs stp as 5.00.
        t << "| " << s.name << " | " << fmt(ins / 1000, "%.1f") << " | " << fmt(rd / 1000, "%.1f") << " | "
          << fmt(bg / 1000, "%.1f") << " | " << fmt(ins / p, "%.2f") << " | " << fmt(rd / p, "%.2f")
          << " | " << fmt(bg / ins, "%.2f") << " | " << fmt(bg / rd, "%.2f") << " |\n";
    }
    t << "\n### Growth: ns per search / (arcs × log2 nodes)\n\n| network | nodes | arcs | viapath | BGL | "
         "LEMON | BFS floor |\n|---|---:|---:|---:|---:|---:|---:|\n";
    // These starting values give way to the first real figure. A NAN median changes neither,
    // because every comparison with it is false.
    double lo = INFINITY, hi = 0;
    for (const auto& s : networks) {
        if (s.real) continue;
        const Shape& sh = shapes[s.name];
        // Medians are in µs and the table is in ns, hence the division by 1000. With 4000 arcs and
        // 1024 nodes the scale is 4000 × 10 / 1000 = 40, so a 200 µs search prints as 5.000.
        const double scale = static_cast<double>(sh.arcs) * std::log2(static_cast<double>(sh.nodes)) / 1000.0;
        const double v = median("stp/viapath/" + s.name) / scale;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        t << "| " << s.name << " | " << sh.nodes << " | " << sh.arcs << " | " << fmt(v, "%.3f") << " | "
          << fmt(median("stp/bgl/" + s.name) / scale, "%.3f") << " | "
          << fmt(median("stp/lemon/" + s.name) / scale, "%.3f") << " | "
          << fmt(median("stp/bfs/" + s.name) / scale, "%.3f") << " |\n";
    }
    // A ratio of 1.00 would mean that the cost grows exactly as arcs times log2 of the nodes.
    t << "\nviapath's largest / smallest normalised cost: " << fmt(hi / lo, "%.2f") << "\n";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement.
    std::ofstream(o.outDir + "/table.md") << t.str();
    std::fputs(t.str().c_str(), stdout);
}

// Measures the first network of the given name and ends, so one process never mixes the memory of
// two loads. An unknown path or network gives status 2.
int memoryMode(const Options& o) {
    LoadPath path = LoadPath::kInsLink;
    if (!parseLoadPath(o.memoryPath, path)) {
        std::fprintf(stderr, "no load path %s (inslink, oneway, topo, bgl)\n",
                     o.memoryPath.c_str());
        return 2;
    }
    std::vector<NetworkEntry> networks = catalogue(o.dataDir, 4000000);
    // Added to the list for this mode alone; the other modes work from the catalogue by itself.
    networks.push_back(flaLike());
    for (const auto& s : networks) {
        if (s.name != o.memory) continue;
        const RoadNetwork net = s.make();
        const MemoryFootprint f = measureLoad(net, path, o.outDir);
        const auto mib = [](std::size_t b) { return static_cast<double>(b) / 1048576.0; };
        // Sizes are printed in MiB, but the figure per arc is in bytes: 52428800 bytes over
        // 2000000 arcs print as 50.0 and 26.2. The last column is the load's peak over its
        // resident size.
        std::printf("| %s | %s | %d | %zu | %.1f | %.1f | %.1f | %.1f | %.2f |\n", net.name.c_str(),
                    o.memoryPath.c_str(), net.nodeCount, f.arcs, mib(f.rssBytes),
                    static_cast<double>(f.rssBytes) / static_cast<double>(f.arcs), mib(f.loadRssBytes),
                    mib(f.loadPeakBytes),
                    static_cast<double>(f.loadPeakBytes) / static_cast<double>(f.loadRssBytes));
        return 0;
    }
    std::fprintf(stderr, "no network %s\n", o.memory.c_str());
    return 2;
}

// Returns 0 once the file is written, 1 when writing fails and 2 when the catalogue has no such
// name, so a calling script can tell the cases apart.
int writeTopologyMode(const Options& o) {
    for (const auto& s : catalogue(o.dataDir, 4000000)) {
        if (s.name != o.writeTopology) continue;
        return writeTopologyFile(s.make(), o.outDir + "/" + s.name + ".topo") ? 0 : 1;
    }
    std::fprintf(stderr, "no network %s\n", o.writeTopology.c_str());
    return 2;
}

// Loads one network and searches it without the benchmark library, so no calibration or repetition
// logic mixes with the searches in a profile.
int profileMode(const Options& o) {
    for (const auto& s : catalogue(o.dataDir, 4000000)) {
        if (s.name != o.profile) continue;
        const RoadNetwork net = s.make();
        auto engine = loadEngine(net);
        const auto sources = pickSources(net, 64, 99);
        long ok = 0;
        for (int i = 0; i < o.repeat; ++i) ok += engine->stp(sources[i % 64]);
        // The quarter is an integer division: a repeat of 20 gives 5 via searches, and a repeat
        // below 4 gives none.
        for (int i = 0; i < o.repeat / 4; ++i) ok += engine->stps(sources[i % 64], sources[(i + 1) % 64]);
        std::printf("%ld searches\n", ok);
        return 0;
    }
    return 2;
}

// Matches a prefix and leaves value untouched when it does not match. Because the keys end in "=",
// "--memory=" does not swallow "--memory-path=topo".
bool takeOption(const char* arg, const char* key, std::string& value) {
    const std::size_t n = std::strlen(key);
    if (std::strncmp(arg, key, n) != 0) return false;
    value = arg + n;
    return true;
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
    using namespace bench;
    Options o;
    // The program name goes first because Google Benchmark expects an ordinary argv; arguments not
    // taken below follow it.
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        std::string v;
        // The first matching key ends the chain and writes straight into the options, so a
        // repeated option keeps its last value.
        if (takeOption(argv[i], "--data=", o.dataDir) || takeOption(argv[i], "--out=", o.outDir) ||
            takeOption(argv[i], "--memory=", o.memory) ||
            takeOption(argv[i], "--memory-path=", o.memoryPath) || takeOption(argv[i], "--profile=", o.profile) ||
            takeOption(argv[i], "--write-topology=", o.writeTopology))
            continue;
        if (takeOption(argv[i], "--max-grid-nodes=", v)) o.maxGridNodes = std::stol(v);
        else if (takeOption(argv[i], "--reps=", v)) o.reps = std::stoi(v);
        else if (takeOption(argv[i], "--repeat=", v)) o.repeat = std::stoi(v);
        else rest.push_back(argv[i]);
    }
    if (!o.memory.empty()) return memoryMode(o);
    if (!o.writeTopology.empty()) return writeTopologyMode(o);
    if (!o.profile.empty()) return profileMode(o);
    topoDir = o.outDir;

    const std::vector<NetworkEntry> networks = catalogue(o.dataDir, o.maxGridNodes);
    std::map<std::string, Agreement> agreement;
    bool allAgree = true;
    // The loop goes through all the networks even after a disagreement, so stderr shows the result
    // for each one before the program gives up.
    for (const auto& s : networks) {
        Workload& w = current(s);
        shapes[s.name] = Shape{static_cast<std::size_t>(w.net.nodeCount), w.net.links.size(), w.arcs.arcCount()};
        const Agreement a = checkAgreement(w, s.checkSources);
        agreement[s.name] = a;
        std::fprintf(stderr,
                     "check %-10s %zu distances per peer: BGL %zu, LEMON %zu, BFS %zu differ; "
                     "%zu bad predecessors; literal model: %s %zu differ\n",
                     s.name.c_str(), a.compared, a.bglDiffer, a.lemonDiffer, a.floorDiffer,
                     a.badPredecessors, a.oracleCompared ? "" : "not run,", a.oracleDiffer);
        allAgree &= a.ok();
    }
    releaseCurrent();
    if (!allAgree) {
        std::fprintf(stderr, "implementations disagree: no times are taken\n");
        return 1;
    }

    // The repetitions of one network's benchmarks run in random order, so
    // that a slow spell of this shared machine falls on viapath and its peers
    // alike instead of on whichever ran then; one network at a time, so that
    // the interleaving never reloads a network.
    const std::string flag = "--benchmark_enable_random_interleaving";
    std::string interleave = flag + "=true";
    // Only the flag's name is compared, so an explicit =false also counts as a choice and the
    // default is not added.
    const bool chosen = std::any_of(rest.begin(), rest.end(), [&flag](const char* a) {
        return std::strncmp(a, flag.c_str(), flag.size()) == 0;
    });
    // rest holds a bare pointer into the string, which is why interleave is a modifiable local of
    // main that outlives Initialize.
    if (!chosen) rest.push_back(interleave.data());
    int restCount = static_cast<int>(rest.size());
    benchmark::Initialize(&restCount, rest.data());
    MedianReporter reporter;  // plain text: the log is read as a file
    // Clearing after each run matters: benchmarks left registered would run again with the next
    // network and load the earlier one once more. The medians gather in the shared map across
    // these runs.
    for (const auto& s : networks) {
        registerSearches(s, o);
        if (s.name == "BAY") registerQueries(s, o);
        if (s.real && s.name != "rome99") registerLoading(s, o);
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::ClearRegisteredBenchmarks();
        releaseCurrent();
    }
    writeTables(networks, o, agreement);
    return 0;
}
