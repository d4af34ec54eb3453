// viapath convert IN OUT.topo [--sep ,|;]
#include <cstdio>

#include "commands/commands.h"
#include "inputs/converters.h"
#include "inputs/sidecar_fingerprint.h"
#include "osm/osm_convert.h"
#include "osm/osm_profile.h"
#include "outputs/coords_output.h"
#include "outputs/output_file.h"

namespace tool {

// Reads the whole input into memory, then writes the topology and, if there are any, the
// coordinates, and ends with a summary. Options and paths are checked first, so a wrong call fails
// before a long read.
int runConvert(Args& args) {
    const bool json = args.flag("--json");
    const CoordsRequest coordsRequested = coordsRequest(args);
    ConvertOptions options;
    // An empty text means that --sep was not given, and options.separator keeps its default.
    const std::string separator = args.option("--sep", "");
    if (separator == ",")
        options.separator = ',';
    else if (separator == ";")
        options.separator = ';';
    else if (!separator.empty())
        fail(kUsage, "--sep takes , or ; (the CSV field separator)");
    const std::string profile = args.option("--profile", "");
    const std::string weight = args.option("--weight", "");
    const auto& pos = args.positionals(2, 2);
    const std::string in = pos[0], out = pos[1];
    // OpenStreetMap input takes its own way and never reaches the code below: it is converted by
    // convertOsm, or refused in a build without that support.
    if (isOsmPath(in)) {
        // Options that this input would not use are refused rather than silently dropped.
        if (!coordsRequested.dimacsFile.empty() || !coordsRequested.kind.empty() ||
            !coordsRequested.outFile.empty() || !separator.empty())
            fail(kUsage, "--sep and --coords* are not for OpenStreetMap input");
#if defined(VIAPATH_TOOL_HAVE_OSM)
        // The defaults car and length are filled in only here. The variables themselves stay empty
        // when the options are absent, which is how the test further down knows whether they were
        // given.
        return convertOsm({in, out, profile.empty() ? "car" : profile,
                           weight.empty() ? "length" : weight, json});
#else
        fail(kUsage, "this build of viapath reads no OpenStreetMap files (built without "
                     "libosmium); convert them with the Linux build");
#endif
    }
    if (!profile.empty() || !weight.empty())
        fail(kUsage, "--profile and --weight are for OpenStreetMap input (.osm.pbf, .osm, "
                     ".osm.gz, .osm.bz2)");
    // Both path checks come before OutputFile is created for OUT, so a refused combination of
    // paths never gets as far as opening it.
    checkCoordsDestination(coordsRequested, in, out);
    refuseOverwritingInput(in, out);
    OutputFile output(out);  // refuses a path that cannot take the file before any reading
    // With the topology file on standard output, the summary goes to standard error.
    std::FILE* report = out == "-" ? stderr : stdout;
    Conversion c;
    {
        // The inner block ends the input's life before the output is written.
        TextInput input(in);
        try {
            c = convertText(input, options);
        } catch (Failure& f) {
            // Name the input in front of a line number; nothing is written.
            if (f.message.compare(0, 5, "line ") == 0 ||
                f.message.compare(0, 11, "after line ") == 0)
                f.message = (in == "-" ? std::string("standard input") : in) + " " + f.message +
                            "; fix the line and run again (nothing was written)";
            else
                f.message += " (nothing was written)";
            // f refers to the exception in flight, so a bare throw passes on the changed message
            // with its original status.
            throw;
        }
    }
    NodeCoords coords;
    const bool converted = coordsForConversion(coordsRequested, c.positionCoords, coords);
    // The coordinates written next carry a fingerprint of these same links, so c.links must not
    // change between the two writes.
    writeTopologyFile(output, c.links);
    const std::string coordsPath =
        converted ? writeCoordsFor(out, coordsRequested, coords, topologyFingerprint(c.links)) : "";
    // Follows the path returned and not `converted`, so the summary never names a coordinates file
    // without having a path for it.
    const bool hasCoords = !coordsPath.empty();
    // Coordinates that were asked for but are not in the input give a warning only; the topology
    // is already written and the command still succeeds.
    if (!converted && !coordsRequested.outFile.empty())
        std::fprintf(stderr,
                     "viapath convert: warning: %s has no node coordinates; %s was not written\n",
                     in == "-" ? "standard input" : in.c_str(), coordsRequested.outFile.c_str());
    bool nodeZero = false;
    for (const Link& l : c.links)
        nodeZero = nodeZero || (validDirection(l.direction) && (l.nodeA == 0 || l.nodeB == 0));
    if (nodeZero)
        std::fprintf(stderr,
                     "viapath convert: warning: node 0 is in the network; pi and pv reserve id 0, "
                     "so no command can route from, to or through it: renumber it (for example "
                     "add 1 to every id)\n");
    const std::int32_t nodes = countNodes(c.links);
    std::int64_t byDirection[3] = {0, 0, 0};
    // Directions -1, 0 and 1 are moved to slots 0, 1 and 2: b to a, two-way, a to b. The output
    // below reads the slots in that sense.
    for (const Link& l : c.links) ++byDirection[l.direction + 1];
    if (json) {
        Json j;
        j.beginObject()
            .field("command", "convert")
            .field("input", in)
            .field("output", out)
            .field("format", c.format)
            .field("links", static_cast<std::int64_t>(c.links.size()))
            .field("nodes", nodes)
            .fieldBool("node_zero", nodeZero);
        // A negative count means that the input declared none, so the field is left out instead of
        // showing a false number.
        if (c.declaredNodes >= 0) j.field("declared_nodes", c.declaredNodes);
        if (c.format == "csv") j.field("positions", c.positions);
        if (hasCoords)
            j.field("coords", coordsPath)
                .field("coords_nodes", static_cast<std::int64_t>(coords.ids.size()));
        j.field("one_way", byDirection[2])
            .field("one_way_reversed", byDirection[0])
            .field("two_way", byDirection[1])
            .endObject();
        // `report` is standard error when OUT is "-", so even the JSON goes there and cannot mix
        // with the topology on standard output.
        std::fprintf(report, "%s\n", j.text().c_str());
    } else {
        std::fprintf(report, "read %s (%s): %zu links, %d nodes\n",
                     in == "-" ? "standard input" : in.c_str(), c.format.c_str(), c.links.size(),
                     nodes);
        // The two counts may rightly differ: the declared number can include nodes without links,
        // which countNodes cannot see in a list of links.
        if (c.declaredNodes >= 0 && c.declaredNodes != nodes)
            std::fprintf(report, "note: the p line declares %lld nodes; %d of them have links\n",
                         static_cast<long long>(c.declaredNodes), nodes);
        if (c.format == "csv" && c.positions > 0)
            std::fprintf(report, "coordinates became node ids 1..%lld (PosToID)\n",
                         static_cast<long long>(c.positions));
        std::fprintf(report, "links: %lld one-way (a to b), %lld one-way (b to a), %lld two-way\n",
                     static_cast<long long>(byDirection[2]), static_cast<long long>(byDirection[0]),
                     static_cast<long long>(byDirection[1]));
        std::fprintf(report, "wrote %s\n", out == "-" ? "standard output" : out.c_str());
        if (hasCoords)
            std::fprintf(report, "wrote %s: coordinates of %zu nodes (%s)\n", coordsPath.c_str(),
                         coords.ids.size(),
                         coords.kind == 1 ? "longitude/latitude degrees" : "planar");
    }
    return kOk;
}

}  // namespace tool
