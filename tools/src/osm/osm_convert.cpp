/*
 * Converts an OpenStreetMap extract into a topology file with three sidecars, or just reports what
 * such a conversion would hold. Both entry points read the network through readRequested, which
 * checks the options, and end in printReport. The conversion refuses unsuitable output names
 * before the long read, then computes one fingerprint from the links and node count and passes it
 * to the sidecar writers. The network is held in memory throughout, and the node coordinates are
 * moved out of it on the way.
 */
#include "osm/osm_convert.h"

#include <cstdio>
#include <utility>

#include "app/cli.h"
#include "inputs/sidecar_fingerprint.h"
#include "osm/osm_reader.h"
#include "osm/osm_sidecars.h"
#include "outputs/coords_output.h"
#include "outputs/output_file.h"
#include "queries/components.h"

namespace tool {
namespace {

// Sorts the links into one-way and two-way arcs for the component search. Each one-way arc is
// keyed in its direction of travel, so a link with nodeA 3, nodeB 7 and direction -1 becomes the
// arc from 7 to 3.
ComponentSummary componentsOf(const std::vector<Link>& links) {
    std::vector<std::uint64_t> oneWay, twoWay;
    for (const Link& l : links) {
        if (l.direction == 0)
            twoWay.push_back(arcKey(l.nodeA, l.nodeB));
        else if (l.direction == 1)
            oneWay.push_back(arcKey(l.nodeA, l.nodeB));
        else
            oneWay.push_back(arcKey(l.nodeB, l.nodeA));
    }
    return stronglyConnectedComponents(oneWay, twoWay);
}

// Sets the caller's profile as well as returning the network, because the report needs its name.
// Both options are checked before readOsm, so a mistyped weight fails at once instead of after a
// long read.
OsmNetwork readRequested(const OsmConvertRequest& q, OsmProfile& profile) {
    profile = osmProfileNamed(q.profile);
    if (q.weight != "length" && q.weight != "time")
        fail(kUsage, "--weight is length (metres) or time (seconds), not " + q.weight);
    return readOsm(q.input, profile, q.weight == "time" ? OsmWeight::Time : OsmWeight::Length);
}

// What was read and kept; the components only for `info` (they cost as much
// as the rest of the conversion together).
void printReport(const OsmConvertRequest& q, OsmProfile profile, const OsmNetwork& net,
                 const char* command, bool components) {
    const OsmReport& r = net.report;
    std::int64_t oneWay = 0;
    // Counts links against their nodes' order (-1) as well as along it (1); the remainder is
    // two-way.
    for (const Link& l : net.links) oneWay += l.direction != 0;
    const ComponentSummary comp = components ? componentsOf(net.links) : ComponentSummary();
    // The %lld format needs long long, while std::int64_t is plain long on some platforms.
    const auto ll = [](std::int64_t v) { return static_cast<long long>(v); };
    const int kept = static_cast<int>(OsmVerdict::Kept);
    const std::int64_t links = static_cast<std::int64_t>(net.links.size());
    if (q.json) {
        Json j;
        j.beginObject()
            .field("command", command)
            .field("input", q.input)
            .field("format", "osm")
            .field("profile", osmProfileName(profile))
            .field("weight", q.weight)
            .field("osm_nodes", r.nodesRead)
            .field("osm_ways", r.waysRead)
            .field("ways_kept", r.ways[kept]);
        j.key("ways_left_out").beginObject();
        // The reasons for leaving a way out are the enumerators between Kept and kCount. A new one
        // placed there shows up in both reports, but needs a name in osmVerdictName.
        for (int v = kept + 1; v < static_cast<int>(OsmVerdict::kCount); ++v)
            j.field(osmVerdictName(static_cast<OsmVerdict>(v)), r.ways[v]);
        j.endObject()
            .field("clipped_ways", r.clippedWays)
            .field("missing_node_refs", r.missingRefs)
            .field("ways_clipped_away", r.waysClippedAway)
            .field("links", links)
            .field("nodes", static_cast<std::int64_t>(net.nodeOsmIds.size()))
            .field("shape_points", static_cast<std::int64_t>(net.shapeX.size()))
            .field("one_way", oneWay)
            .field("two_way", links - oneWay);
        if (components)
            j.field("components", comp.components).field("largest_component", comp.largest);
        // Without an output name there are no sidecar names to derive, so these fields are absent.
        if (!q.output.empty())
            j.field("output", q.output)
                .field("coords", sidecarPathFor(q.output, ".coords"))
                .field("shapes", sidecarPathFor(q.output, ".shapes"))
                .field("osmids", sidecarPathFor(q.output, ".osmids"));
        std::printf("%s\n", j.endObject().text().c_str());
        return;
    }
    std::printf("read %s (OpenStreetMap): %lld nodes, %lld ways\n", q.input.c_str(),
                ll(r.nodesRead), ll(r.waysRead));
    std::printf("profile %s: %lld ways kept; left out:", osmProfileName(profile),
                ll(r.ways[kept]));
    // The first reason follows the colon and the later ones a comma, giving for example "left out:
    // 5 not_highway, 3 other_highway".
    for (int v = kept + 1; v < static_cast<int>(OsmVerdict::kCount); ++v)
        std::printf("%s %lld %s", v == kept + 1 ? "" : ",", ll(r.ways[v]),
                    osmVerdictName(static_cast<OsmVerdict>(v)));
    std::printf("\n");
    // The first clipped way and missing node have a meaning once a way has been clipped, hence the
    // test.
    if (r.clippedWays > 0)
        std::printf("clipped: %lld ways refer to %lld nodes missing from the extract (first: way "
                    "%lld, node %lld); their parts present were kept, %lld ways had none\n",
                    ll(r.clippedWays), ll(r.missingRefs), ll(r.firstClippedWay),
                    ll(r.firstMissingNode), ll(r.waysClippedAway));
    // The division is sound because readOsm fails rather than return a network without links.
    std::printf("links: %lld (%lld one-way, %.1f%%), %zu nodes\n", ll(links), ll(oneWay),
                100.0 * static_cast<double>(oneWay) / static_cast<double>(links),
                net.nodeOsmIds.size());
    if (components)
        std::printf("components: %lld strongly connected (largest %lld nodes, from node %d)\n",
                    ll(comp.components), ll(comp.largest), comp.largestSmallestId);
    std::printf("weights: %s\n", q.weight == "time" ? "seconds of travel" : "metres");
}

}  // namespace

int convertOsm(const OsmConvertRequest& q) {
    if (q.output == "-")
        fail(kUsage, "an OpenStreetMap conversion writes sidecars beside OUT.topo; give a file "
                     "name, not -");
    refuseOverwritingInput(q.input, q.output);
    const std::string coordsPath = sidecarPathFor(q.output, ".coords");
    const std::string shapesPath = sidecarPathFor(q.output, ".shapes");
    const std::string idsPath = sidecarPathFor(q.output, ".osmids");
    // The sidecar names are derived from the output name, so one of them could name the input even
    // when the output itself does not.
    for (const std::string& side : {coordsPath, shapesPath, idsPath})
        refuseOverwritingInput(q.input, side);
    OutputFile topo(q.output);  // refuses a path that cannot take the file before reading

    OsmProfile profile;
    OsmNetwork net = readRequested(q, profile);
    // The cast cannot overflow: readOsm stops before it would number more than INT32_MAX
    // junctions.
    const std::int32_t nodes = static_cast<std::int32_t>(net.nodeOsmIds.size());
    // Taken from the same links and node count that are written to the topology below; changing
    // either in between would leave the sidecars with a fingerprint of a different network.
    const std::uint64_t fingerprint = topologyFingerprint(net.links, nodes);
    // The sidecars first: the topology appears last, so a failure leaves no
    // new topology beside old sidecars.
    {
        // The inner scope frees the coordinates before the shapes are written. From here on
        // net.nodeLonLat must not be read; the report counts nodes from nodeOsmIds, which stays
        // whole.
        NodeCoords coords;
        coords.kind = 1;
        coords.xy = std::move(net.nodeLonLat);  // not needed after this
        // The reader numbers junctions from 1 in the order it stores their coordinates, so id k
        // belongs to the entry at index k - 1.
        for (std::int32_t k = 1; k <= nodes; ++k) coords.ids.push_back(k);
        writeCoordsFile(coordsPath, coords, fingerprint);
    }
    writeShapesFile(shapesPath, net, fingerprint);
    writeOsmIdsFile(idsPath, net, fingerprint);
    writeTopologyFile(topo, net.links, nodes);
    printReport(q, profile, net, "convert", false);
    // With json set, this line would follow the JSON object on standard output and spoil it for a
    // parser.
    if (!q.json)
        std::printf("wrote %s, %s, %s, %s\n", q.output.c_str(), coordsPath.c_str(),
                    shapesPath.c_str(), idsPath.c_str());
    return kOk;
}

// Reads the whole extract as a conversion does, but opens no output file and adds the component
// search to the report.
int infoOsm(const OsmConvertRequest& q) {
    OsmProfile profile;
    const OsmNetwork net = readRequested(q, profile);
    printReport(q, profile, net, "info", true);
    return kOk;
}

}  // namespace tool
