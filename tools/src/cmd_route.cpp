// viapath route FILE.topo A B   and   viapath via FILE.topo A B [--top K]
#include <cstdio>
#include <string>
#include <vector>

#include "commands.h"
#include "network_load.h"
#include "viapath.h"

namespace tool {
namespace {

// The distance of every node the last search did not reach: 1e38 as a float.
const float kUnreached = 1e38f;

// Turns one argument into a usable node id or ends the command with kUsage; fail throws, so v is
// never returned unset. `which` is the argument's name in the message, A or B.
std::int32_t nodeArgument(const std::string& text, const char* which) {
    std::int32_t v;
    if (!parseInt32(text, v)) fail(kUsage, std::string(which) + " '" + text + "' is not a node id (a 32-bit whole number)");
    // In the library's queries a first argument of 0 means the via list, as runVia uses it: pi(0,
    // k) is the k-th listed node and not a predecessor of node 0.
    if (v == 0)
        fail(kUsage, "node id 0 cannot be asked about through pi and pv; renumber node 0 in the source data");
    return v;
}

// pv(n, 1) after a search tells apart what pi(n, 1) cannot, since node ids
// -1 and -2 are legal: -1.0 means no node n, the unreached distance means
// unreached, anything else is a reached node.
enum class Reach { Absent, Unreached, Reached };
// Answers for the most recent search, so a search has to come first. The distance is narrowed
// before the comparison because 1e38 as a double and 1e38f are different numbers; without the
// cast, a double holding 1e38 would pass for a reached node.
Reach reachOf(std::int32_t node) {
    const double d = pv(node, 1);
    if (d == -1.0) return Reach::Absent;
    if (static_cast<float>(d) == kUnreached) return Reach::Unreached;
    return Reach::Reached;
}

// Declared noreturn, like unreachable below, so that the switch in runRoute needs no break after
// calling it.
[[noreturn]] void absent(std::int32_t node, const std::string& path) {
    fail(kNoSuchNode, "node " + std::to_string(node) + " is not in the network; pick a node of " + path);
}
[[noreturn]] void unreachable(std::int32_t a, std::int32_t b) {
    fail(kUnreachable, "node " + std::to_string(b) + " cannot be reached from node " + std::to_string(a) +
                           "; they lie in different components (see viapath info)");
}

}  // namespace

// Searches once from A, then reads the answer back out of the library: pi gives each node's
// predecessor, pv its distance from A. Failures leave by exception, so nothing is printed until
// the route is complete.
int runRoute(Args& args) {
    const bool json = args.flag("--json");
    const auto& pos = args.positionals(3, 3, "viapath route FILE.topo A B [--json]");
    const std::string path = pos[0];
    const std::int32_t a = nodeArgument(pos[1], "A"), b = nodeArgument(pos[2], "B");
    const LoadedNetwork net = loadNetwork("route", path);
    // stp gives zero both for a missing start node and for lack of memory; reachOf tells the two
    // apart.
    if (!stp(a)) {
        if (reachOf(a) == Reach::Absent) absent(a, path);
        fail(kFailed, "the library could not search (out of memory); try a smaller network");
    }
    switch (reachOf(b)) {
        case Reach::Absent: absent(b, path);
        case Reach::Unreached: unreachable(a, b);
        case Reach::Reached: break;
    }
    // Follow the predecessors back from b to a.
    std::vector<std::int32_t> nodes{b};
    // When A and B are the same node the loop does not run, and the route is that one node with no
    // links.
    for (std::int32_t n = b; n != a;) {
        // A shortest route visits no node twice, so it has at most as many nodes as the network.
        // In a network of 3 nodes, a fourth entry proves that the predecessors go round in a
        // circle, and this check ends a walk that would otherwise never stop.
        if (static_cast<std::int64_t>(nodes.size()) > net.report.nodes)
            fail(kFailed, "the predecessors from node " + std::to_string(b) + " do not lead back to node " +
                              std::to_string(a) + "; please report this");
        n = pi(n, 1);
        // Going on from 0 would call pi(0, 1), which reads the via list, and the walk would
        // continue from an unrelated node.
        if (n == 0)
            fail(kFailed, "the route passes node 0, which pi and pv cannot report on; renumber node 0");
        nodes.push_back(n);
    }
    // The walk collected the nodes from B to A; the output and routeLinkIds take them in travel
    // order.
    std::vector<std::int32_t> forward(nodes.rbegin(), nodes.rend());
    std::vector<float> distances;
    // These are running totals from A, one for each node of `forward`. The length of a step is
    // therefore the difference of two neighbours, apart from rounding.
    for (std::int32_t n : forward) distances.push_back(static_cast<float>(pv(n, 1)));
    const std::vector<std::int32_t> linkIds = routeLinkIds(net.links, forward, distances);
    const double length = pv(b, 1);

    if (json) {
        Json j;
        j.beginObject().field("command", "route").field("from", a).field("to", b)
            .fieldNumber("length", length).field("links", static_cast<std::int64_t>(linkIds.size()));
        j.beginArray("nodes");
        for (std::int32_t n : forward) j.value(n);
        j.endArray().beginArray("link_ids");
        for (std::int32_t l : linkIds) j.value(l);
        j.endArray().endObject();
        std::printf("%s\n", j.text().c_str());
        return kOk;
    }
    std::printf("shortest route from %d to %d: length %s, %zu links\n", a, b, formatFloat(length).c_str(),
                linkIds.size());
    std::printf("  node %d\n", forward[0]);
    // Link i joins node i to node i + 1, so there is one link fewer than nodes and forward[i + 1]
    // stays in range.
    for (std::size_t i = 0; i < linkIds.size(); ++i)
        std::printf("  link %d -> node %d (at %s)\n", linkIds[i], forward[i + 1],
                    formatFloat(distances[i + 1]).c_str());
    return kOk;
}

// Lets the library rank the nodes between A and B by the length of the route through them, then
// prints the first K. The ranking stays inside the library and is read entry by entry through
// pi(0, k) and pv(0, k), so no other search may run before the output is done.
int runVia(Args& args) {
    const bool json = args.flag("--json");
    const std::string topText = args.option("--top", "10");
    const auto& pos = args.positionals(3, 3, "viapath via FILE.topo A B [--top K] [--json]");
    std::int32_t top;
    if (!parseInt32(topText, top) || top < 1) fail(kUsage, "--top needs a whole number of 1 or more");
    const std::string path = pos[0];
    const std::int32_t a = nodeArgument(pos[1], "A"), b = nodeArgument(pos[2], "B");
    // The returned report is not needed here: stps, pi and pv work on the network that the library
    // now holds.
    loadNetwork("via", path);
    if (!stps(a, b)) {
        // stps fails before its first search when a is absent, and after it
        // when b is absent; otherwise it had no memory.
        if (reachOf(a) == Reach::Absent) absent(a, path);
        if (reachOf(b) == Reach::Absent) absent(b, path);
        fail(kFailed, "the library could not rank the via nodes (out of memory); try a smaller network");
    }
    // stps can succeed although B is out of reach, so this needs its own test before the distance
    // of B is used.
    if (reachOf(b) != Reach::Reached) unreachable(a, b);
    const double shortest = pv(b, 1);
    // Entry 0 holds the length of the list; the entries themselves count from 1.
    const std::int32_t count = pi(0, 0);
    // With 3 nodes listed and --top 10, 3 are shown. "listed" in the JSON stays the full count, so
    // a reader can tell that the entries were cut short.
    const std::int32_t shown = count < top ? count : top;

    if (json) {
        Json j;
        j.beginObject().field("command", "via").field("from", a).field("to", b)
            .fieldNumber("shortest", shortest).field("listed", count).beginArray("entries");
        for (std::int32_t k = 1; k <= shown; ++k)
            j.beginObject().field("rank", k).field("node", pi(0, k)).fieldNumber("total", pv(0, k)).endObject();
        j.endArray().endObject();
        std::printf("%s\n", j.text().c_str());
        return kOk;
    }
    std::printf("via nodes from %d to %d: shortest route %s; %d nodes listed, best %d shown\n", a, b,
                formatFloat(shortest).c_str(), count, shown);
    if (shown > 0) std::printf("  %5s  %11s  %14s  %s\n", "rank", "node", "total", "detour");
    for (std::int32_t k = 1; k <= shown; ++k) {
        const double total = pv(0, k);
        // Both lengths are narrowed to float before the subtraction, so a node on the shortest
        // route shows +0 instead of a tiny rounding remainder.
        std::printf("  %5d  %11d  %14s  +%s\n", k, pi(0, k), formatFloat(total).c_str(),
                    formatFloat(static_cast<float>(total) - static_cast<float>(shortest)).c_str());
    }
    return kOk;
}

}  // namespace tool
