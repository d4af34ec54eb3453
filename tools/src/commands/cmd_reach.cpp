// viapath reach FILE.topo A --within D: every node within distance D of A.
#include <cstdio>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "inputs/network_load.h"
#include "inputs/node_argument.h"
#include "inputs/road_shapes.h"
#include "viapath_ext.h"

namespace tool {
namespace {

struct Reached {
    std::int32_t node;
    float distance;
    std::int32_t from;  // the node before it on a shortest path (0 for the source)
    std::int32_t link;  // the link from there (0 for the source)
};

// The library's nodes within `limit` of `source`, nearest first (the source
// first): one search when they fit the first guess of room, two otherwise.
std::vector<Reached> reachWithin(std::int32_t source, double limit) {
    // 4096 is only a first guess. If 10000 nodes are within the limit, the first call returns
    // VIAPATH_MORE_ROOM with count 10000, and the second call has exactly that room.
    std::int32_t room = 4096, count = 0;
    std::vector<std::int32_t> nodes, from, links;
    std::vector<float> distances;
    for (;;) {
        // The library gets raw pointers and one shared size, so all four arrays must grow together
        // before each call.
        nodes.resize(room);
        from.resize(room);
        links.resize(room);
        distances.resize(room);
        const int status = viapath_within(source, limit, nodes.data(), distances.data(),
                                          from.data(), links.data(), room, &count);
        if (status == VIAPATH_OK) break;
        if (status != VIAPATH_MORE_ROOM) fail(kFailed, viapath_last_error());
        room = count;
    }
    std::vector<Reached> reached;
    // Only the first count entries are filled; the rest of the arrays is spare room. Entry 0 is
    // the source, whose from is set to 0 here whatever the library put there.
    for (std::int32_t i = 0; i < count; ++i)
        reached.push_back({nodes[i], distances[i], i == 0 ? 0 : from[i], links[i]});
    return reached;
}

// Ends the command when the node has no coordinates, so callers never draw a made-up 0,0. The
// coordinates must have been loaded first.
std::pair<double, double> coordsOf(std::int32_t node, const std::string& path) {
    double x = 0, y = 0;
    if (viapath_node_coords(node, &x, &y) != VIAPATH_OK)
        fail(kFailed,
             "node " + std::to_string(node) + " has no coordinates in the sidecar of " + path);
    return {x, y};
}

// Writes the source as a Point and each other node as a LineString from its predecessor, so the
// lines together draw the shortest path tree. It relies on the source being reached[0].
void printGeoJson(const std::vector<Reached>& reached, const std::string& path) {
    const RoadShapes shapes("reach", path);
    Json j;
    j.beginObject().field("type", "FeatureCollection").beginArray("features");
    for (std::size_t i = 0; i < reached.size(); ++i) {
        const Reached& r = reached[i];
        j.beginObject().field("type", "Feature").key("geometry").beginObject();
        const auto at = coordsOf(r.node, path);
        if (i == 0) {
            j.field("type", "Point")
                .key("coordinates")
                .beginArray()
                .exact(at.first)
                .exact(at.second);
            j.endArray();
        } else {
            std::vector<std::pair<double, double>> line;
            // The link's shape is collected from the predecessor's position to this node's, which
            // gives the line its direction of travel.
            shapes.append(r.link, coordsOf(r.from, path), at, line);
            j.field("type", "LineString").beginArray("coordinates");
            for (const auto& p : line) j.beginArray().exact(p.first).exact(p.second).endArray();
            j.endArray();
        }
        j.endObject().key("properties").beginObject().field("node", r.node);
        j.fieldNumber("distance", r.distance);
        // The source has no predecessor, so its properties leave out from and link instead of
        // showing 0.
        if (i != 0) j.field("from", r.from).field("link", r.link);
        j.endObject().endObject();
    }
    std::printf("%s\n", j.endArray().endObject().text().c_str());
}

}  // namespace

int runReach(Args& args) {
    std::string format = args.option("--format", "");
    // An explicit --format wins over --json: with both --format csv and --json the output is csv.
    if (args.flag("--json")) format = format.empty() ? "json" : format;
    if (format.empty()) format = "csv";
    if (format != "csv" && format != "json" && format != "geojson")
        fail(kUsage, "--format is csv, json or geojson, not " + format);
    const std::string withinText = args.option("--within", "");
    NodeArguments nodes(args, "");
    const auto& pos = args.positionals(2, 2);
    double limit = 0;
    // Written as !(limit >= 0) so that NaN is refused along with negative numbers. The upper bound
    // refuses infinity and keeps the limit inside the range of the float distances, which ends
    // near 3.4e38.
    if (withinText.empty() || !parseDouble(withinText, limit) || !(limit >= 0) || limit >= 1e38)
        fail(kUsage, "reach needs --within D, a distance of 0 or more (in the links' unit)");
    const std::string path = pos[0];
    nodes.setTopology(path);
    // A is checked before the load, so an argument refused here does not cost reading the network.
    nodes.check(pos[1], "A");
    // The network before snapping: a point snaps only to a node of it.
    loadNetwork("reach", path);
    const NodeChoice a = nodes.resolve(pos[1], "A");
    // Resolving does not prove that the node exists in this network, so that is tested before the
    // search starts from it.
    if (viapath_has_node(a.node) != 1)
        fail(kNoSuchNode, "node " + std::to_string(a.node) + " is not in " + path);
    const std::vector<Reached> reached = reachWithin(a.node, limit);
    if (format == "geojson") {
        // printGeoJson reads every position through coordsOf, so the coordinates are needed here
        // even when A was given as a node and nothing was snapped.
        nodes.loadCoords(true);
        printGeoJson(reached, path);
        return kOk;
    }
    if (format == "json") {
        Json j;
        j.beginObject()
            .field("command", "reach")
            .field("from", a.node)
            .fieldNumber("within", limit);
        // The key is written only for a snapped point, so its absence tells a reader that A was
        // used as given.
        if (a.snapped) snapJson(j.key("snapped"), a);
        j.field("nodes", static_cast<std::int64_t>(reached.size())).beginArray("reached");
        for (const Reached& r : reached) {
            j.beginObject().field("node", r.node).fieldNumber("distance", r.distance);
            j.field("from", r.from).field("link", r.link).endObject();
        }
        std::printf("%s\n", j.endArray().endObject().text().c_str());
        return kOk;
    }
    // The source is a row too, at the top with from 0, so the table has at least one row below its
    // header.
    std::printf("node,distance,from,link\n");
    for (const Reached& r : reached)
        std::printf("%d,%s,%d,%d\n", r.node, formatFloat(r.distance).c_str(), r.from, r.link);
    return kOk;
}

}  // namespace tool
