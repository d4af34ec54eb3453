// viapath route FILE.topo A B   and   viapath via FILE.topo A B [--top K] [--all],
// each also for every pair of a PAIRS file (--pairs) from one load.
#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "inputs/network_load.h"
#include "inputs/node_argument.h"
#include "inputs/stdin_copy.h"
#include "outputs/geojson_writer.h"
#include "queries/batch.h"
#include "queries/network_copies.h"
#include "queries/route_query.h"
#include "queries/search_choice.h"
#include "viapath_ext.h"

namespace tool {
namespace {

// Text and GeoJson belong to single queries, Csv to batches and Json to both; formatOption
// enforces this, so the printing code need not handle the other pairings.
enum class Format { Text, Json, Csv, GeoJson };

// --json is short for --format json; a batch writes CSV unless told otherwise.
Format formatOption(Args& args, bool batch) {
    const bool json = args.flag("--json");
    // --json only changes the default, so an explicit --format beats it: a batch with --format csv
    // --json writes CSV.
    const std::string name = args.option("--format", json ? "json" : batch ? "csv" : "text");
    if (name == "json") return Format::Json;
    if (name == "csv" && batch) return Format::Csv;
    if (name == "text" && !batch) return Format::Text;
    if (name == "geojson" && !batch) return Format::GeoJson;
    // Nothing is returned after this call, so the function depends on fail not coming back. The
    // message lists only the names that fit the kind of query.
    fail(kUsage, "--format is " + std::string(batch ? "csv or json" : "text, json or geojson") +
                     " here, not " + name);
}

// The nodes' coordinates for GeoJSON, from the sidecar.
NodePosition sidecarPositions(NodeArguments& nodes, const std::string& path) {
    // Loaded once here, before the returned function is first called. That function holds its own
    // copy of path, so it stays valid after this call returns.
    nodes.loadCoords(true);
    return [path](std::int32_t node, double& x, double& y) {
        if (viapath_node_coords(node, &x, &y) == VIAPATH_OK) return;
        fail(kFailed,
             "node " + std::to_string(node) + " has no coordinates in the sidecar of " + path);
    };
}

// The points given for A and B, with the nodes they were snapped to.
void snapsJson(Json& j, const NodeChoice& a, const NodeChoice& b) {
    // With no snapped point the whole key is left out; with one, the object holds only that end.
    if (!a.snapped && !b.snapped) return;
    j.key("snapped").beginObject();
    if (a.snapped) snapJson(j.key("from"), a);
    if (b.snapped) snapJson(j.key("to"), b);
    j.endObject();
}
void snapsText(const NodeChoice& a, const NodeChoice& b) {
    if (a.snapped) std::printf("A %s\n", snapText(a).c_str());
    if (b.snapped) std::printf("B %s\n", snapText(b).c_str());
}

// Standard input can feed the network or the pairs, not both.
void refuseTwoStdins(const std::string& network, const std::string& pairs) {
    if (network == "-" && pairs == "-")
        fail(kUsage, "the network and PAIRS cannot both come from standard input");
}

// A single query's network and its two nodes. The network is loaded before
// the nodes are resolved: a point snaps only to a node of it.
struct SingleQuery {
    LoadedNetwork net;
    NodeChoice a, b;
};
SingleQuery openSingle(const char* command, NodeArguments& nodes, SearchChoice& search,
                       const std::vector<std::string>& pos, const std::string& path) {
    // Both arguments are checked before the load, so a bad B is reported without reading the
    // network first.
    nodes.check(pos[1], "A");
    nodes.check(pos[2], "B");
    SingleQuery q{loadNetwork(command, path), {}, {}};
    q.a = nodes.resolve(pos[1], "A");
    q.b = nodes.resolve(pos[2], "B");
    // Callers read search.hierarchy() and search.name() only after this call, because the choice
    // between hierarchy and plain search is made here, with the network loaded.
    search.choose(command, path);
    return q;
}

// Adds its fields to an object the caller has opened and leaves it open, so that single queries
// and batch lines can put their own fields around them. nodes and distances run in parallel and
// have one entry more than link_ids.
void routeJson(Json& j, const RouteAnswer& r) {
    j.field("from", r.from)
        .field("to", r.to)
        .fieldNumber("length", r.length)
        .field("links", static_cast<std::int64_t>(r.linkIds.size()));
    j.beginArray("nodes");
    for (std::int32_t n : r.nodes) j.value(n);
    j.endArray().beginArray("distances");
    for (float d : r.distances) j.number(d);
    j.endArray().beginArray("link_ids");
    for (std::int32_t l : r.linkIds) j.value(l);
    j.endArray();
}

void printRouteText(const RouteAnswer& r) {
    std::printf("shortest route from %d to %d: length %s, %zu links\n", r.from, r.to,
                formatFloat(r.length).c_str(), r.linkIds.size());
    // The start node is printed by itself, then link i leads to nodes[i + 1]. A route of 3 links
    // therefore reads nodes[0] to nodes[3], and nodes may not be empty even when there are no
    // links.
    std::printf("  node %d\n", r.nodes[0]);
    for (std::size_t i = 0; i < r.linkIds.size(); ++i)
        std::printf("  link %d -> node %d (at %s)\n", r.linkIds[i], r.nodes[i + 1],
                    formatFloat(r.distances[i + 1]).c_str());
}

// Separates with spaces so that a list fits in one CSV field: 4, 7 and 9 become "4 7 9". No
// separator precedes the first id, and an empty list gives an empty field.
std::string joined(const std::vector<std::int32_t>& ids) {
    std::string s;
    for (std::int32_t id : ids) s += (s.empty() ? "" : " ") + std::to_string(id);
    return s;
}

// Like routeJson, fills an object that the caller opens and closes. all changes the fields as well
// as their number: on_route appears only with it, off_route and the per-entry nodes only without
// it.
void viaJson(Json& j, const ViaAnswer& v, bool all) {
    j.field("from", v.from)
        .field("to", v.to)
        .fieldNumber("shortest", v.shortest)
        .field("route_links", v.routeLinks)
        .field("listed", v.listed);
    if (!all) j.field("off_route", v.offRoute);
    // The same count goes out under two names, since with --all it covers list entries and not
    // alternatives. It may exceed the length of entries, which holds only the best ones.
    j.field(all ? "entries_total" : "alternatives", v.alternatives).beginArray("entries");
    for (std::size_t k = 0; k < v.entries.size(); ++k) {
        const ViaEntry& e = v.entries[k];
        // rank counts the shown entries from 1, whereas position is the value that came with the
        // entry.
        j.beginObject()
            .field("rank", static_cast<std::int64_t>(k + 1))
            .field("position", e.position)
            .field("node", e.node)
            .fieldNumber("total", e.total)
            .fieldNumber("detour", e.detour);
        if (all) j.fieldBool("on_route", e.onRoute);
        j.field("leaves", e.leaves).field("rejoins", e.rejoins);
        if (!all) j.field("nodes", e.groupSize);
        j.endObject();
    }
    j.endArray();
}

void printViaText(const ViaAnswer& v, bool all) {
    std::printf("via nodes from %d to %d: shortest route %s (%d links); ", v.from, v.to,
                formatFloat(v.shortest).c_str(), v.routeLinks);
    if (all)
        std::printf("the library's list: %d entries, best %zu shown\n", v.listed, v.entries.size());
    else
        std::printf("alternatives: %lld (listed nodes off the route: %lld), best %zu shown\n",
                    static_cast<long long>(v.alternatives), static_cast<long long>(v.offRoute),
                    v.entries.size());
    // Without entries the summary line stands alone, with no column titles over an empty table.
    if (v.entries.empty()) return;
    std::printf("  %4s  %11s  %12s  %12s  %11s  %11s  %s\n", "rank", "node", "total", "detour",
                "leaves at", "rejoins at", all ? "on route" : "nodes");
    for (std::size_t k = 0; k < v.entries.size(); ++k) {
        const ViaEntry& e = v.entries[k];
        // The strings behind these c_str() calls are temporaries that last until printf returns,
        // so they may be used here but their pointers must not be kept.
        std::printf("  %4zu  %11d  %12s  %12s  %11d  %11d  %s\n", k + 1, e.node,
                    formatFloat(e.total).c_str(), ("+" + formatFloat(e.detour)).c_str(), e.leaves,
                    e.rejoins,
                    all ? (e.onRoute ? "yes" : "no") : std::to_string(e.groupSize).c_str());
    }
}

// via's shortest route from the hierarchy when the command uses one; without
// it, rankVia takes the route of its own stps.
class ShortestRoute {
public:
    // To be built after search.choose, since it looks at the hierarchy at once. If there is one,
    // the route is computed here, before the ranking that uses it.
    ShortestRoute(const SearchChoice& search, const std::string& path, std::int32_t from,
                  std::int32_t to) {
        if (search.hierarchy() == nullptr) return;
        route_ = hierarchyRoute(search.hierarchy(), path, from, to);
        have_ = true;
    }
    // Null means that no hierarchy is in use. Otherwise the pointer leads into this object, which
    // must therefore outlive each use of it.
    const RouteAnswer* found() const { return have_ ? &route_ : nullptr; }

private:
    RouteAnswer route_;
    bool have_ = false;
};

// The positionals of a single query (FILE A B) or a batch (FILE).
const std::vector<std::string>& queryPositionals(Args& args, bool batch) {
    // The same number serves as minimum and maximum: exactly one positional for a batch, whose
    // nodes come from the pairs, and exactly three for a single query.
    return args.positionals(batch ? 1 : 3, batch ? 1 : 3);
}

// from and to are the texts as read from the pairs, not node ids, because a pair may fail before
// its nodes are resolved. The result is one whole line, so failures and answers can share the
// output.
std::string failureLineJson(const PairLine& p, const Failure& f) {
    Json j;
    j.beginObject()
        .field("line", p.line)
        .field("from", p.a)
        .field("to", p.b)
        .field("error", f.message)
        .field("status", f.status)
        .endObject();
    return j.text() + "\n";
}

// --threads of a batch: 0 (the default) is every usable core, as for matrix.
unsigned threadsFor(const std::string& text) {
    // Left unset until parseInt32 succeeds; the order of the test below makes sure it is not read
    // before that.
    std::int32_t threads;
    if (!parseInt32(text, threads) || threads < 0)
        fail(kUsage, "--threads needs a whole number, 0 for all cores");
    return threads == 0 ? static_cast<unsigned>(viapath_default_threads())
                        : static_cast<unsigned>(threads);
}

}  // namespace

int runRoute(Args& args) {
    const std::string pairs = args.option("--pairs", "");
    const bool batch = !pairs.empty();
    // --threads is read from the arguments only for a batch; a single query uses the fixed "1" and
    // never parses it.
    const std::string threadsText = batch ? args.option("--threads", "0") : "1";
    const Format format = formatOption(args, batch);
    SearchChoice search(args);
    NodeArguments nodes(args, "");
    const auto& pos = queryPositionals(args, batch);
    // Comes before StdinCopy and the load, so the clash is reported before either of them starts
    // work.
    refuseTwoStdins(pos[0], pairs);
    const StdinCopy input(pos[0]);
    const std::string path = input.path();
    // Gets the argument as the user typed it, while loading and searching below use path, which
    // StdinCopy supplies.
    nodes.setTopology(pos[0]);
    if (!batch) {
        const SingleQuery q = openSingle("route", nodes, search, pos, path);
        const NodeChoice &a = q.a, &b = q.b;
        const LoadedNetwork& net = q.net;
        // Both branches give the same kind of answer, so the printing below does not depend on
        // which search ran. The hierarchy branch needs no LoadedNetwork.
        const RouteAnswer r = search.hierarchy() != nullptr
                                  ? hierarchyRoute(search.hierarchy(), path, a.node, b.node)
                                  : findRoute(net, path, a.node, b.node);
        if (format == Format::Text) {
            snapsText(a, b);
            printRouteText(r);
            return kOk;
        }
        if (format == Format::GeoJson) {
            // Declared before features, which is given its address, so that it is destroyed after
            // it.
            const RoadShapes shapes("route", path);
            GeoJsonCollection features(sidecarPositions(nodes, path), &shapes);
            features.addRoute(r, "shortest");
            std::printf("%s\n", features.text().c_str());
            return kOk;
        }
        Json j;
        j.beginObject().field("command", "route").field("search", search.name());
        routeJson(j, r);
        snapsJson(j, a, b);
        std::printf("%s\n", j.endObject().text().c_str());
        return kOk;
    }
    const LoadedNetwork net = loadNetwork("route", path);
    // Done once before any worker starts; the workers then only read the choice.
    search.choose("route", path);
    const unsigned threads = threadsFor(threadsText);
    NetworkCopies networks(path, threads);
    std::mutex resolving;  // snapping loads the coordinates on first use
    BatchAnswers answers;
    // Runs on several threads at once, so it returns its text instead of printing it. What it
    // captures by reference lives in runRoute, which does not return before the batch is done.
    answers.answer = [&](const PairLine& p, unsigned worker) {
        NodeChoice a, b;
        {
            // The lock covers only the resolving, since nodes is shared by the workers. The
            // searches run outside it and so can overlap.
            const std::lock_guard<std::mutex> hold(resolving);
            a = nodes.resolve(p.a, "A");
            b = nodes.resolve(p.b, "B");
        }
        // Without a hierarchy each worker searches the network that networks.of gives for its
        // number; the hierarchy is used by all of them together.
        const RouteAnswer r = search.hierarchy() != nullptr
                                  ? hierarchyRoute(search.hierarchy(), path, a.node, b.node)
                                  : findRoute(net, path, a.node, b.node, networks.of(worker));
        // Eight columns to match the header; the final comma leaves error empty. A route over two
        // links might read 3,10,20,5.5,2,10 15 20,7 8, with both lists kept in single fields.
        if (format == Format::Csv)
            return std::to_string(p.line) + "," + std::to_string(r.from) + "," +
                   std::to_string(r.to) + "," + formatFloat(r.length) + "," +
                   std::to_string(r.linkIds.size()) + "," + joined(r.nodes) + "," +
                   joined(r.linkIds) + ",\n";
        Json j;
        j.beginObject().field("line", p.line).field("search", search.name());
        routeJson(j, r);
        snapsJson(j, a, b);
        return j.endObject().text() + "\n";
    };
    // The five commas after the second point skip length, links, nodes and link_ids, so the
    // message lands under error. The points and the message are free text and go through csvField.
    answers.failed = [&](const PairLine& p, const Failure& f) {
        if (format == Format::Json) return failureLineJson(p, f);
        return std::to_string(p.line) + "," + csvField(p.a) + "," + csvField(p.b) + ",,,,," +
               csvField(f.message) + "\n";
    };
    // A search thread beyond the first loads a network of its own: worth it
    // only for a few dozen pairs at least; the hierarchy is shared.
    const auto usable = [&](std::size_t count) {
        // With 8 threads and no hierarchy, 100 pairs give 100 / 32 = 3 threads, and 20 pairs give
        // 0, which is raised to 1. With a hierarchy 100 pairs use all 8, and 5 pairs use 5.
        const std::size_t worth = search.hierarchy() != nullptr ? count : count / 32;
        return static_cast<unsigned>(
            std::min<std::size_t>(threads, std::max<std::size_t>(worth, 1)));
    };
    // Only CSV has a header line; JSON output is one object per line, so it passes an empty one.
    return runBatchOnThreads(
        "route", pairs,
        format == Format::Csv ? "line,from,to,length,links,nodes,link_ids,error\n" : "", threads,
        answers, usable);
}

int runVia(Args& args) {
    const std::string pairs = args.option("--pairs", "");
    const bool batch = !pairs.empty();
    const Format format = formatOption(args, batch);
    const bool all = args.flag("--all");
    // A batch shows fewer entries per pair by default, 3 against 10, as every entry is a row of
    // its own in CSV.
    const std::string topText = args.option("--top", batch ? "3" : "10");
    SearchChoice search(args);
    NodeArguments nodes(args, "");
    const auto& pos = queryPositionals(args, batch);
    std::int32_t top;
    if (!parseInt32(topText, top) || top < 1)
        fail(kUsage, "--top needs a whole number of 1 or more");
    refuseTwoStdins(pos[0], pairs);
    const StdinCopy input(pos[0]);
    const std::string path = input.path();
    nodes.setTopology(pos[0]);
    if (!batch) {
        const SingleQuery q = openSingle("via", nodes, search, pos, path);
        const NodeChoice &a = q.a, &b = q.b;
        const LoadedNetwork& net = q.net;
        // Built after openSingle, which makes the search choice, and kept as a local because
        // found() points into it until the GeoJSON below is written.
        const ShortestRoute shortest(search, path, a.node, b.node);
        const ViaAnswer v =
            rankVia(net.report.nodes, path, a.node, b.node, top, all, shortest.found());
        if (format == Format::Text) {
            snapsText(a, b);
            printViaText(v, all);
            return kOk;
        }
        if (format == Format::GeoJson) {
            // Each alternative's line while the trees of the ranking stand,
            // then the shortest route as the line they branch off from.
            std::vector<std::vector<std::int32_t>> lines, links;
            // lines and links are filled in the order of v.entries, so index k means the same
            // alternative in all three.
            for (const ViaEntry& e : v.entries) {
                lines.push_back(alternativeNodes(e, net.report.nodes));
                links.push_back(linksBetween(lines.back()));
            }
            // Without a hierarchy this is a new search, so it has to wait until the lines above
            // have been read from the ranking's trees.
            const RouteAnswer r = shortest.found() != nullptr
                                      ? *shortest.found()
                                      : findRoute(net, path, a.node, b.node);
            const RoadShapes shapes("via", path);
            GeoJsonCollection features(sidecarPositions(nodes, path), &shapes);
            features.addRoute(r, "shortest");
            for (std::size_t k = 0; k < v.entries.size(); ++k)
                features.addAlternative(v, k, lines[k], links[k]);
            // The via points are added in a second pass, so they follow the route and all the
            // alternative lines in the collection.
            for (std::size_t k = 0; k < v.entries.size(); ++k) features.addVia(v, k);
            std::printf("%s\n", features.text().c_str());
            return kOk;
        }
        Json j;
        j.beginObject().field("command", "via").field("search", search.name());
        viaJson(j, v, all);
        snapsJson(j, a, b);
        std::printf("%s\n", j.endObject().text().c_str());
        return kOk;
    }
    const LoadedNetwork net = loadNetwork("via", path);
    search.choose("via", path);
    // Unlike the route batch, these callbacks print straight to stdout and resolve nodes without a
    // lock, so they depend on being called one at a time.
    return runBatch(
        "via", pairs,
        format == Format::Csv
            ? "line,from,to,shortest,rank,node,total,detour,leaves,rejoins,nodes,error\n"
            : "",
        [&](const PairLine& p) {
            const NodeChoice a = nodes.resolve(p.a, "A"), b = nodes.resolve(p.b, "B");
            const ShortestRoute shortest(search, path, a.node, b.node);
            const ViaAnswer v =
                rankVia(net.report.nodes, path, a.node, b.node, top, all, shortest.found());
            if (format == Format::Json) {
                Json j;
                j.beginObject().field("line", p.line).field("search", search.name());
                viaJson(j, v, all);
                snapsJson(j, a, b);
                std::printf("%s\n", j.endObject().text().c_str());
                return;
            }
            // One row per shown entry; a pair without any still gets one row.
            const std::string head = std::to_string(p.line) + "," + std::to_string(v.from) + "," +
                                     std::to_string(v.to) + "," + formatFloat(v.shortest);
            // head fills the first four of twelve columns; the eight commas leave rank to error
            // empty, so the row still tells the shortest length.
            if (v.entries.empty()) std::printf("%s,,,,,,,,\n", head.c_str());
            for (std::size_t k = 0; k < v.entries.size(); ++k) {
                const ViaEntry& e = v.entries[k];
                // The pair's four columns are repeated on each row, so a row can be read without
                // its neighbours. The last comma leaves error empty.
                std::printf("%s,%zu,%d,%s,%s,%d,%d,%lld,\n", head.c_str(), k + 1, e.node,
                            formatFloat(e.total).c_str(), formatFloat(e.detour).c_str(), e.leaves,
                            e.rejoins, static_cast<long long>(e.groupSize));
            }
        },
        [&](const PairLine& p, const Failure& f) {
            if (format == Format::Json) {
                std::fputs(failureLineJson(p, f).c_str(), stdout);
                return;
            }
            // shortest to nodes stay empty, so the message falls in the last column. The two
            // points are written as read from the pairs, since they may not have resolved to
            // nodes.
            std::printf("%lld,%s,%s,,,,,,,,,%s\n", static_cast<long long>(p.line),
                        csvField(p.a).c_str(), csvField(p.b).c_str(), csvField(f.message).c_str());
        });
}

}  // namespace tool
