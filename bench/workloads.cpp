/*
 * Builds the benchmark networks and gets each one ready for the library's engine and for the
 * searches it is measured against. A catalogue entry holds a recipe, so nothing is read or
 * generated until the entry is loaded. Loading makes the network once and derives every search
 * structure from it, so that all contenders answer for the same links. One loaded workload is held
 * at a time and handed out by reference. The agreement check then runs every search from the same
 * sources and counts differences instead of stopping at the first.
 */
#include "workloads.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace bench {

namespace {

std::unique_ptr<Workload> held;
std::string heldName;

NetworkEntry grid(std::int32_t side, const std::string& name) {
    NetworkEntry s;
    s.name = name;
    // Captures by value, because the recipe runs long after side and name have gone out of scope.
    s.make = [=] { return makeGrid(side, side, 0.38, name); };
    s.checkSources = side >= 1000 ? 3 : 8;
    return s;
}

}  // namespace

std::vector<NetworkEntry> catalogue(const std::string& dataDir, long maxGridNodes) {
    std::vector<NetworkEntry> networks;
    networks.push_back({"rome99", [=] { return readDimacs(dataDir + "/rome99.gr", "rome99"); }, true, 16});
    networks.push_back({"NY", [=] { return readPaceXz(dataDir + "/NY.gr.xz", "NY"); }, true, 8});
    networks.push_back({"BAY", [=] { return readPaceXz(dataDir + "/BAY.gr.xz", "BAY"); }, true, 8});
    const struct {
        std::int32_t side;
        const char* name;
    } grids[] = {{100, "grid_1e4"},  {173, "grid_3e4"},   {316, "grid_1e5"},
                 {548, "grid_3e5"},  {1000, "grid_1e6"}, {2000, "grid_4e6"}};
    // The limit is on nodes, not on the side: with maxGridNodes 100000, side 316 (99,856 nodes)
    // stays and side 548 (300,304) is dropped.
    for (const auto& g : grids)
        if (static_cast<long>(g.side) * g.side <= maxGridNodes) networks.push_back(grid(g.side, g.name));
    for (NetworkEntry& s : networks)
        s.oracle = referenceAvailable() && (s.name == "rome99" || s.name == "grid_1e4" ||
                                            s.name == "grid_3e4" || s.name == "grid_1e5");
    return networks;
}

NetworkEntry flaLike() {
    NetworkEntry s;
    s.name = "fla_like";
    // 1035^2 = 1,071,225 nodes; a vertical share of 0.267 gives about
    // 1.356 million two-way links, 2.71 million arcs.
    s.make = [] { return makeGrid(1035, 1035, 0.267, "fla_like"); };
    return s;
}

std::unique_ptr<viapath::Engine> loadEngine(const RoadNetwork& net) {
    auto engine = std::make_unique<viapath::Engine>();
    for (const LinkCall& l : net.links) {
        // A refused link ends the program, since the other searches are built from the full list
        // and would be answering for a different network.
        if (!engine->insLink(l.linkId, l.nodeA, l.nodeB, l.length, l.direction)) {
            std::fprintf(stderr, "insLink refused link %d of %s\n", l.linkId, net.name.c_str());
            std::abort();
        }
    }
    return engine;
}

std::unique_ptr<Workload> load(const NetworkEntry& entry) {
    auto w = std::make_unique<Workload>();
    w->net = entry.make();
    w->arcs = arcsOf(w->net);
    w->engine = loadEngine(w->net);
    w->bgl = makeBgl(w->arcs);
    w->lemon = makeLemon(w->arcs);
    w->bfs = makeBfsFloor(w->arcs);
    w->coreGiven = makeCoreSearch(w->arcs, false);
    w->coreBfsOrder = makeCoreSearch(w->arcs, true);
    if (entry.oracle) w->oracle = makeReference(w->net);
    // The seed depends on the link count alone, so it stays the same from run to run for a given
    // network.
    w->sources = pickSources(w->net, 64, 0x5EED0000u + w->net.links.size());
    return w;
}

// Entries are told apart by name alone. The old workload is freed before the new one is built, so
// two never share memory; a reference returned earlier dangles after a call with another name or
// after releaseCurrent.
Workload& current(const NetworkEntry& entry) {
    if (!held || heldName != entry.name) {
        held.reset();
        held = load(entry);
        heldName = entry.name;
    }
    return *held;
}

void releaseCurrent() {
    held.reset();
    heldName.clear();
}

Agreement checkAgreement(Workload& w, std::size_t sourceCount) {
    Agreement a;
    viapath::Engine& engine = *w.engine;
    const viapath::NodeIds& ids = engine.network().nodes();
    const viapath::SearchResults& fwd = engine.forwardResults();
    const std::uint32_t n = w.arcs.nodeCount;
    std::vector<float> mine(n);
    for (std::size_t k = 0; k < sourceCount && k < w.sources.size(); ++k) {
        const std::int32_t source = w.sources[k];
        if (!engine.stp(source)) {
            ++a.badPredecessors;
            continue;
        }
        // Copies the distances out by id - 1, the numbering the other searches use; an id the
        // engine does not know counts as unreached.
        for (std::uint32_t v = 0; v < n; ++v) {
            const viapath::NodeIndex x = ids.find(static_cast<std::int32_t>(v + 1));
            mine[v] = x == viapath::kNoNode ? kUnreached : fwd.distanceOf(x);
        }
        const auto s = static_cast<std::uint32_t>(source - 1);
        w.bgl->run(s);
        w.lemon->run(s);
        w.bfs->run(s);
        w.coreGiven->run(s);
        w.coreBfsOrder->run(s);
        for (std::uint32_t v = 0; v < n; ++v) {
            const float d = mine[v];
            const bool reached = d != kUnreached;
            ++a.compared;
            a.bglDiffer += w.bgl->distance(v) != d;
            a.lemonDiffer += w.lemon->distance(v) != d;
            // The breadth-first floor ignores lengths, so just its reach is compared.
            a.floorDiffer += (w.bfs->distance(v) != kUnreached) != reached;
            // Adds up to 2 per node, one for each node order.
            a.probeDiffer += (w.coreGiven->distance(v) != d) + (w.coreBfsOrder->distance(v) != d);
            // The predecessor must close the distance exactly over one arc.
            const std::int32_t p = engine.pi(static_cast<std::int32_t>(v + 1), 1);
            if (!reached) {
                // -2: the id has no link at all, so the network has no such node.
                const bool absent = ids.find(static_cast<std::int32_t>(v + 1)) == viapath::kNoNode;
                a.badPredecessors += p != (absent ? -2 : -1);
                continue;
            }
            if (v == s) {
                a.badPredecessors += p != source || d != 0.0f;
                continue;
            }
            bool closes = false;
            // Tests p first, as a negative code would wrap to a huge index. Parallel arcs are all
            // tried, and one fit is enough: with mine[u] 3 and d 5, an arc of length 2 closes.
            if (p >= 1) {
                const auto u = static_cast<std::uint32_t>(p - 1);
                for (std::uint32_t e = w.arcs.firstOut[u]; e < w.arcs.firstOut[u + 1]; ++e)
                    closes |= w.arcs.head[e] == v && mine[u] + w.arcs.length[e] == d;
            }
            a.badPredecessors += !closes;
        }
    }
    if (w.oracle) {
        // Predecessors, ties and the via list too: the model answers every query.
        const std::vector<std::int32_t> few(w.sources.begin(), w.sources.begin() + 4);
        // Uses the first four sources whatever sourceCount is.
        a.oracleDiffer = referenceDifferences(w.net, engine, few);
        a.oracleCompared = true;
    }
    return a;
}

}  // namespace bench
