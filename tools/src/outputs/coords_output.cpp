/*
 * Handles node coordinates for a conversion, from the command line options to the binary sidecar.
 * Coordinates come from a DIMACS file or from positions the caller already holds, and are checked
 * as degrees when their kind says so. The steps are meant to run in order: take the options, check
 * the destination, gather the coordinates, then write them with the topology's fingerprint.
 * Throughout, ids[k] and xy[k] describe the same node, so the two lists must grow together.
 */
#include "outputs/coords_output.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>

#include "inputs/sidecar_fingerprint.h"
#include "inputs/text_input.h"
#include "outputs/output_file.h"

namespace tool {
namespace {

// Shifting out the lowest byte first gives little-endian order on any host: 0x01020304 is appended
// as 04 03 02 01.
void put32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void put64(std::string& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void putDouble(std::string& out, double d) {
    // The bits are copied with memcpy, as reading a double through an integer pointer is undefined
    // in C++; put64 then fixes the byte order.
    std::uint64_t bits;
    std::memcpy(&bits, &d, 8);
    put64(out, bits);
}

// Does not return, so the code after each check in the reader can rely on the check having passed.
[[noreturn]] void badCoordsLine(const std::string& path, std::int64_t line,
                                const std::string& what) {
    fail(kFailed,
         path + " line " + std::to_string(line) + ": " + what + "; fix the line and run again");
}

int kindNamed(const std::string& name) {
    if (name == "planar") return 0;
    if (name == "lonlat") return 1;
    fail(kUsage,
         "--coords-kind is planar (projected x, y) or lonlat (longitude, latitude in degrees), "
         "not " +
             name);
}

// Longitude/latitude that no later step could measure is refused here, at
// the step that can still name the node and the cure.
void checkDegrees(const NodeCoords& c) {
    for (std::size_t k = 0; k < c.ids.size(); ++k) {
        const double lon = c.xy[k].first, lat = c.xy[k].second;
        // The test is written for what is accepted, so a NaN, which fails every comparison, falls
        // through to the refusal along with values out of range.
        if (lon >= -180 && lon <= 180 && lat >= -90 && lat <= 90) continue;
        fail(kFailed, "node " + std::to_string(c.ids[k]) + " has longitude " + formatDouble(lon) +
                          " and latitude " + formatDouble(lat) +
                          ": lonlat coordinates are degrees, longitude within +-180 and "
                          "latitude within +-90; for projected coordinates give "
                          "--coords-kind planar (nothing was written)");
    }
}

}  // namespace

std::string coordsPathFor(const std::string& topoPath) {
    return sidecarPathFor(topoPath, ".coords");
}

NodeCoords readDimacsCoords(const std::string& path) {
    TextInput in(path);
    NodeCoords c;
    c.kind = 1;
    std::string line;
    // A repeated id keeps its first place and takes its last coordinates, as
    // the library does with coordinates set twice. An ordered map: the ids
    // come from outside, and no choice of them makes its lookups slow.
    std::map<std::int32_t, std::size_t> seen;
    std::size_t repeats = 0;
    std::int32_t firstRepeat = 0;
    while (in.readLine(line)) {
        // Comment and problem lines are passed over unread, so the node count on a 'p' line is not
        // compared with the entries found.
        if (line.empty() || line[0] == 'c' || line[0] == 'p') continue;
        std::istringstream fields(line);
        std::string tag, extra;
        long long id = 0, x = 0, y = 0;
        // Reading one more field must fail: it catches a fifth word, and also a fraction, since "v
        // 1 2 3.5" reads Y as 3 and leaves ".5" behind.
        if (!(fields >> tag >> id >> x >> y) || tag != "v" || (fields >> extra))
            badCoordsLine(path, in.lineNumber(),
                          "expected 'v ID X Y' (whole numbers), found '" + line + "'");
        // Checked while the id is still a long long, because the cast to 32 bits below would
        // silently turn it into another node's id.
        if (id < INT32_MIN || id > INT32_MAX)
            badCoordsLine(path, in.lineNumber(), "node id outside 32 bits");
        // The range is tested on the whole numbers, before dividing: X = 13405000 passes and
        // becomes 13.405 degrees.
        if (x < -180000000 || x > 180000000 || y < -90000000 || y > 90000000)
            badCoordsLine(path, in.lineNumber(),
                          "X and Y are millionths of a degree: longitude within +-180, "
                          "latitude within +-90");
        const std::pair<double, double> xy(static_cast<double>(x) / 1e6,
                                           static_cast<double>(y) / 1e6);
        // The value offered is the index the node will take if it is new; emplace leaves an
        // existing entry alone, so a repeat gets back its first index. Ids 5, 7, 5 leave ids as 5,
        // 7, with the third line's coordinates at index 0.
        const auto [at, added] = seen.emplace(static_cast<std::int32_t>(id), c.ids.size());
        if (!added) {
            if (repeats++ == 0) firstRepeat = static_cast<std::int32_t>(id);
            c.xy[at->second] = xy;
            continue;
        }
        c.ids.push_back(static_cast<std::int32_t>(id));
        c.xy.push_back(xy);
    }
    if (repeats > 0)
        std::fprintf(stderr,
                     "viapath convert: warning: %s gives %zu node id%s a second time (the first: "
                     "%d); the last coordinates of each count\n",
                     path.c_str(), repeats, repeats == 1 ? "" : "s", firstRepeat);
    if (c.ids.empty())
        fail(kFailed, path + " holds no 'v ID X Y' line; is it a DIMACS coordinates file?");
    return c;
}

void writeCoordsFile(const std::string& path, const NodeCoords& coords,
                     std::uint64_t fingerprint) {
    // The whole file is built in memory before the output is opened: 32 bytes of header and 20 per
    // node, so 3 nodes make 92 bytes.
    std::string bytes = "VPCOORDS";
    put32(bytes, 2);
    put32(bytes, static_cast<std::uint32_t>(coords.kind));
    put64(bytes, coords.ids.size());
    put64(bytes, fingerprint);
    for (std::size_t k = 0; k < coords.ids.size(); ++k) {
        put32(bytes, static_cast<std::uint32_t>(coords.ids[k]));
        putDouble(bytes, coords.xy[k].first);
        putDouble(bytes, coords.xy[k].second);
    }
    OutputFile out(path);
    if (std::fwrite(bytes.data(), 1, bytes.size(), out.file()) != bytes.size())
        fail(kFailed, "cannot write " + path + ": " + std::strerror(errno) + " (disk full?)");
    out.commit();
}

CoordsRequest coordsRequest(Args& args) {
    CoordsRequest r;
    r.dimacsFile = args.option("--coords", "");
    r.kind = args.option("--coords-kind", "");
    r.outFile = args.option("--coords-out", "");
    // Called only for its refusal of an unknown word, so that a typing error is reported before
    // any file is read; the number is looked up again when the coordinates are gathered.
    if (!r.kind.empty()) kindNamed(r.kind);
    if (r.outFile == "-")
        fail(kUsage, "--coords-out needs a file name: the coordinates file is binary");
    return r;
}

void checkCoordsDestination(const CoordsRequest& request, const std::string& input,
                            const std::string& topoPath) {
    if (!request.outFile.empty()) {
        refuseOverwritingInput(input, request.outFile);
        // The coordinates file is an input too and must not be replaced by its own conversion.
        if (!request.dimacsFile.empty())
            refuseOverwritingInput(request.dimacsFile, request.outFile);
        if (request.outFile == topoPath)
            fail(kUsage, "--coords-out names OUT.topo itself; give another file");
        // Here "-" stands for standard output and not for a file, so there is nothing to protect.
        if (topoPath != "-") refuseOverwritingInput(topoPath, request.outFile);
    }
    // Only coordinates asked for with --coords are refused here. Positions that came with the
    // input itself are merely left out later, with a warning.
    if (topoPath == "-" && !request.dimacsFile.empty() && request.outFile.empty())
        fail(kUsage,
             "with the topology on standard output, --coords needs --coords-out FILE for the "
             "coordinates (nothing was written)");
}

bool coordsForConversion(const CoordsRequest& request,
                         const std::vector<std::pair<double, double>>& positions, NodeCoords& c) {
    // A --coords file wins over the input's own positions. The caller must pass c freshly made:
    // the positions branch appends to its ids and leaves its kind as it was, planar by default.
    if (!request.dimacsFile.empty()) {
        c = readDimacsCoords(request.dimacsFile);
    } else if (!positions.empty()) {
        c.xy = positions;
        for (std::size_t k = 0; k < positions.size(); ++k)
            c.ids.push_back(static_cast<std::int32_t>(k + 1));
    } else {
        return false;
    }
    // The option relabels the coordinates without converting them, so it must be applied before
    // the degree check, which depends on the final kind.
    if (!request.kind.empty()) c.kind = kindNamed(request.kind);
    if (c.kind == 1) checkDegrees(c);
    return true;
}

std::string writeCoordsFor(const std::string& topoPath, const CoordsRequest& request,
                           const NodeCoords& coords, std::uint64_t fingerprint) {
    if (topoPath == "-" && request.outFile.empty()) {
        std::fprintf(
            stderr,
            "viapath convert: warning: the input's node coordinates were left out: with the "
            "topology on standard output, give --coords-out FILE to keep them\n");
        return "";
    }
    // A named file takes precedence even when the topology has a name of its own to derive the
    // sidecar's from.
    const std::string path = request.outFile.empty() ? coordsPathFor(topoPath) : request.outFile;
    writeCoordsFile(path, coords, fingerprint);
    return path;
}

}  // namespace tool
