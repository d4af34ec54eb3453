/*
 * Turns an OpenStreetMap extract into a topology file with three sidecars, then reports what was
 * kept, clipped and left out. The request is checked first and the output opened, so that a bad
 * option or path fails before the long read. One fingerprint, taken from the links read, goes into
 * all the sidecars and ties them to this topology. The report, as JSON or as text, is put together
 * only after the files are written.
 */
#include "osm_convert.h"

#include <cstdio>

#include "cli.h"
#include "components.h"
#include "coords_output.h"
#include "osm_reader.h"
#include "osm_sidecars.h"
#include "output_file.h"
#include "sidecar_fingerprint.h"

namespace tool {
namespace {

// Finds the strongly connected components of the links, sorted by the directions they can be
// travelled. Direction 0 is open both ways and goes in once as a two-way arc; 1 runs from A to B;
// any other value runs from B to A, so its ends are swapped. A link from 4 to 9 with direction 2
// is thus entered as the arc 9 to 4.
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

}  // namespace

int convertOsm(const OsmConvertRequest& q) {
    // The profile name is resolved before any path is looked at, and the same value later selects
    // the ways and is printed in the report.
    const OsmProfile profile = osmProfileNamed(q.profile);
    if (q.weight != "length" && q.weight != "time")
        fail(kUsage, "--weight is length (metres) or time (seconds), not " + q.weight);
    if (q.output == "-")
        fail(kUsage, "an OpenStreetMap conversion writes sidecars beside OUT.topo; give a file "
                     "name, not -");
    refuseOverwritingInput(q.input, q.output);
    // The sidecar names derive from OUT alone, so one of them could be the input even when OUT is
    // not. Each is therefore checked against the input before anything is opened for writing.
    const std::string coordsPath = sidecarPathFor(q.output, ".coords");
    const std::string shapesPath = sidecarPathFor(q.output, ".shapes");
    const std::string idsPath = sidecarPathFor(q.output, ".osmids");
    for (const std::string& side : {coordsPath, shapesPath, idsPath})
        refuseOverwritingInput(q.input, side);
    OutputFile topo(q.output);  // refuses a path that cannot take the file before reading

    // The weight was checked above to be one of two words, so whatever is not time must be length
    // here.
    const OsmNetwork net =
        readOsm(q.input, profile, q.weight == "time" ? OsmWeight::Time : OsmWeight::Length);
    const OsmReport& r = net.report;
    // Computed from the links exactly as they are written below; changing or reordering net.links
    // after this point would leave the sidecars with a fingerprint that does not match the
    // topology.
    const std::uint64_t fingerprint = topologyFingerprint(net.links);
    // The sidecars first: the topology appears last, so a failure leaves no
    // new topology beside old sidecars.
    NodeCoords coords;
    // Kind 1 marks longitude and latitude in degrees, which is how the reader gives nodeLonLat.
    coords.kind = 1;
    coords.xy = net.nodeLonLat;
    // Node ids are dense from 1, so the position at index 0 belongs to node 1; ids and xy must end
    // up equally long, as the writer walks them together.
    for (std::size_t k = 0; k < net.nodeLonLat.size(); ++k)
        coords.ids.push_back(static_cast<std::int32_t>(k + 1));
    writeCoordsFile(coordsPath, coords, fingerprint);
    writeShapesFile(shapesPath, net, fingerprint);
    writeOsmIdsFile(idsPath, net, fingerprint);
    writeTopologyFile(topo, net.links);

    std::int64_t oneWay = 0;
    // The comparison adds 1 for each link open in a single direction, whichever way it runs;
    // two-way links are the remainder.
    for (const Link& l : net.links) oneWay += l.direction != 0;
    const ComponentSummary comp = componentsOf(net.links);
    // The format %lld takes long long, while int64_t is plain long on some platforms, so the
    // counts are cast for printf.
    const auto ll = [](std::int64_t v) { return static_cast<long long>(v); };
    // The division needs at least one link, which holds because the reader throws when it finds no
    // road at all. With 1 one-way link among 4 the share is 25.0.
    const double share = 100.0 * oneWay / static_cast<double>(net.links.size());
    const int kept = static_cast<int>(OsmVerdict::Kept);
    if (q.json) {
        Json j;
        j.beginObject()
            .field("command", "convert")
            .field("input", q.input)
            .field("output", q.output)
            .field("format", "osm")
            .field("profile", osmProfileName(profile))
            .field("weight", q.weight)
            .field("osm_nodes", r.nodesRead)
            .field("osm_ways", r.waysRead)
            .field("ways_kept", r.ways[kept]);
        // Starting just after Kept relies on the order of the enum: a verdict numbered below Kept
        // would show up in neither the JSON nor the text listing.
        j.key("ways_left_out").beginObject();
        for (int v = kept + 1; v < static_cast<int>(OsmVerdict::kCount); ++v)
            j.field(osmVerdictName(static_cast<OsmVerdict>(v)), r.ways[v]);
        j.endObject()
            .field("clipped_ways", r.clippedWays)
            .field("missing_node_refs", r.missingRefs)
            .field("ways_clipped_away", r.waysClippedAway)
            .field("links", static_cast<std::int64_t>(net.links.size()))
            .field("nodes", static_cast<std::int64_t>(net.nodeOsmIds.size()))
            .field("shape_points", static_cast<std::int64_t>(net.shapePoints.size()))
            .field("one_way", oneWay)
            .field("two_way", static_cast<std::int64_t>(net.links.size()) - oneWay)
            .field("components", comp.components)
            .field("largest_component", comp.largest)
            .field("coords", coordsPath)
            .field("shapes", shapesPath)
            .field("osmids", idsPath)
            .endObject();
        std::printf("%s\n", j.text().c_str());
        return kOk;
    }
    std::printf("read %s (OpenStreetMap): %lld nodes, %lld ways\n", q.input.c_str(),
                ll(r.nodesRead), ll(r.waysRead));
    std::printf("profile %s: %lld ways kept; left out:", osmProfileName(profile),
                ll(r.ways[kept]));
    // The comma is printed in front of each entry but the first, giving a line such as "left out:
    // 12 a, 3 b".
    for (int v = kept + 1; v < static_cast<int>(OsmVerdict::kCount); ++v)
        std::printf("%s %lld %s", v == kept + 1 ? "" : ",", ll(r.ways[v]),
                    osmVerdictName(static_cast<OsmVerdict>(v)));
    std::printf("\n");
    // The ids of the first clipped way and node mean something only when a way was clipped, so the
    // line is skipped otherwise.
    if (r.clippedWays > 0)
        std::printf("clipped: %lld ways refer to %lld nodes missing from the extract (first: way "
                    "%lld, node %lld); their parts present were kept, %lld ways had none\n",
                    ll(r.clippedWays), ll(r.missingRefs), ll(r.firstClippedWay),
                    ll(r.firstMissingNode), ll(r.waysClippedAway));
    std::printf("links: %zu (%lld one-way, %.1f%%), %zu nodes, %lld components (largest %lld "
                "nodes)\n",
                net.links.size(), ll(oneWay), share, net.nodeOsmIds.size(), ll(comp.components),
                ll(comp.largest));
    std::printf("weights: %s\n", q.weight == "time" ? "seconds of travel" : "metres");
    std::printf("wrote %s, %s, %s, %s\n", q.output.c_str(), coordsPath.c_str(),
                shapesPath.c_str(), idsPath.c_str());
    return kOk;
}

}  // namespace tool
