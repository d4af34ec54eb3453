/*
 * Measures how far the resident memory of the process grows while a network is loaded and
 * searched, either in viapath's engine or in a Boost.Graph CSR graph. measureLoad first prepares
 * the input of the chosen path, then resets the kernel's peak counter and reads the base. After
 * that it builds the network, takes one stage, runs two searches and takes another. Both stages
 * are differences from the same base, so whatever is allocated before it does not count. The
 * figures come from /proc and therefore need Linux, and a failed step aborts the process instead
 * of giving a partial result.
 */
#include "memory_probe.h"

#include <boost/graph/compressed_sparse_row_graph.hpp>
#include <boost/graph/dijkstra_shortest_paths_no_color_map.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/search_room.h"
#include "files/topology_reader.h"
#include "workloads.h"

namespace bench {

namespace {

// A "VmRSS:" or "VmHWM:" line of /proc/self/status, in bytes.
std::size_t statusBytes(const char* key) {
    // Gives 0 when the file cannot be opened or has no line with this key. The kernel writes these
    // values in kB: a line with 2048 gives 2,097,152 bytes.
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    std::size_t kb = 0;
    const std::size_t n = std::strlen(key);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, key, n) == 0) std::sscanf(line + n, "%zu", &kb);
    std::fclose(f);
    return kb * 1024;
}

// Starts a new peak measurement at the current resident size.
void resetPeak() {
    // Writing 5 to clear_refs sets the peak (VmHWM) back to the current resident size; without it
    // the peak would still include the building of the input.
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

// Resident and peak growth over `base`, then a new peak measurement.
void takeStage(std::size_t base, std::size_t& rss, std::size_t& peak) {
    const std::size_t now = statusBytes("VmRSS:"), high = statusBytes("VmHWM:");
    // The sizes are unsigned, so a level below the base would wrap to a huge number; it is
    // reported as 0 instead.
    rss = now > base ? now - base : 0;
    peak = high > base ? high - base : 0;
}

struct Weight {
    float w;
};
using CsrGraph =
    boost::compressed_sparse_row_graph<boost::directedS, boost::no_property, Weight,
                                       boost::no_property, std::uint32_t, std::uint32_t>;

// A two-way record becomes two links of direction 1 with the same id, the second with its ends
// swapped; one-way records are copied as they are. Three records with one two-way among them give
// four links.
std::vector<LinkCall> oneWayLinks(const RoadNetwork& net) {
    std::vector<LinkCall> out;
    out.reserve(2 * net.links.size());
    for (const LinkCall& l : net.links) {
        if (l.direction != 0) {
            out.push_back(l);
            continue;
        }
        out.push_back(LinkCall{l.linkId, l.nodeA, l.nodeB, l.length, 1});
        out.push_back(LinkCall{l.linkId, l.nodeB, l.nodeA, l.length, 1});
    }
    return out;
}

// Unlike assert, this stays active in release builds, which matters because the checked calls do
// the work themselves.
void mustHold(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "%s failed\n", what);
    std::abort();
}

}  // namespace

// For an unknown name, path keeps its old value.
bool parseLoadPath(const std::string& name, LoadPath& path) {
    const std::pair<const char*, LoadPath> names[] = {{"inslink", LoadPath::kInsLink},
                                                      {"oneway", LoadPath::kInsLinkOneWay},
                                                      {"topo", LoadPath::kTopologyFile},
                                                      {"bgl", LoadPath::kBglCsr}};
    for (const auto& [n, p] : names)
        if (name == n) {
            path = p;
            return true;
        }
    return false;
}

MemoryFootprint measureLoad(const RoadNetwork& net, LoadPath path, const std::string& scratchDir) {
    MemoryFootprint m;
    // Counted from the original records, so the number is the same for every load path.
    for (const LinkCall& l : net.links) m.arcs += l.direction == 0 ? 2 : 1;
    // The input of every path exists before the base is taken.
    const std::vector<LinkCall> links =
        path == LoadPath::kInsLinkOneWay ? oneWayLinks(net) : net.links;
    // The two vectors run in parallel: the weight at position i belongs to the edge at position i.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> edges;
    std::vector<Weight> weights;
    const std::string file = scratchDir + "/memory_probe_" + net.name + ".topo";
    if (path == LoadPath::kTopologyFile) mustHold(writeTopologyFile(net, file), "writing");
    if (path == LoadPath::kBglCsr) {
        for (const LinkCall& l : net.links) {
            const auto a = static_cast<std::uint32_t>(l.nodeA - 1);
            const auto b = static_cast<std::uint32_t>(l.nodeB - 1);
            // Direction 0 passes both tests and adds an edge each way; a positive one adds a to b,
            // a negative one b to a.
            if (l.direction >= 0) edges.emplace_back(a, b), weights.push_back({float(l.length)});
            if (l.direction <= 0) edges.emplace_back(b, a), weights.push_back({float(l.length)});
        }
    }
    // The order matters: the input exists by now and is part of the base, while everything built
    // below counts as growth.
    resetPeak();
    const std::size_t before = statusBytes("VmRSS:");
    if (path == LoadPath::kBglCsr) {
        const auto n = static_cast<std::uint32_t>(net.nodeCount);
        // This constructor takes edges in any order and reads the range more than once, which the
        // vectors allow.
        CsrGraph g(boost::edges_are_unsorted_multi_pass, edges.begin(), edges.end(),
                   weights.begin(), n);
        takeStage(before, m.loadRssBytes, m.loadPeakBytes);
        // A tree per direction, as the engine keeps after stps.
        std::vector<float> dist(n), distBack(n);
        std::vector<std::uint32_t> pred(n), predBack(n);
        // Both rounds run the same search from vertex 0; the second is there for the memory of a
        // second tree.
        for (auto* tree : {&dist, &distBack}) {
            auto& p = tree == &dist ? pred : predBack;
            boost::dijkstra_shortest_paths_no_color_map(
                g, 0u,
                boost::predecessor_map(p.data()).distance_map(tree->data()).weight_map(
                    boost::get(&Weight::w, g)));
        }
        takeStage(before, m.rssBytes, m.peakBytes);
        m.peakBytes = std::max(m.peakBytes, m.loadPeakBytes);
        return m;
    }
    // Created after the base is read, so the engine's own memory is counted too.
    auto engine = std::make_unique<viapath::Engine>();
    if (path == LoadPath::kTopologyFile) {
        viapath::SearchRoom room(*engine);
        mustHold(viapath::readTopologyFile(engine->network(), file.c_str(), &room), "loading");
    } else {
        for (const LinkCall& l : links)
            mustHold(engine->insLink(l.linkId, l.nodeA, l.nodeB, l.length, l.direction), "insLink");
    }
    // Taken before the searches, so what they allocate shows in rssBytes and peakBytes but not in
    // the load figures.
    takeStage(before, m.loadRssBytes, m.loadPeakBytes);
    mustHold(engine->stp(1), "stp");
    mustHold(engine->stps(1, net.nodeCount), "stps");
    takeStage(before, m.rssBytes, m.peakBytes);
    // Keeps the peak of the whole run from falling below that of the load.
    m.peakBytes = std::max(m.peakBytes, m.loadPeakBytes);
    if (path == LoadPath::kTopologyFile) std::remove(file.c_str());
    return m;
}

}  // namespace bench
