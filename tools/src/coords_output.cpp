/*
 * Gathers node coordinates for a conversion and writes them as a binary file next to the topology
 * file. The options are checked first by coordsRequest, then coordsForConversion picks the source,
 * and writeCoordsBeside derives the path and writes. The steps are separate so that bad options or
 * a bad coordinates file stop the run before any output exists. Failures leave through fail.
 */
#include "coords_output.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "text_input.h"

namespace tool {
namespace {

// Shifting instead of copying memory fixes the byte order whatever the host: 1 is written as 01 00
// 00 00.
void put32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void put64(std::string& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
// Takes the bit pattern of the double through memcpy, which is the defined way to reinterpret it,
// so the value is stored without rounding.
void putDouble(std::string& out, double d) {
    std::uint64_t bits;
    std::memcpy(&bits, &d, 8);
    put64(out, bits);
}

[[noreturn]] void badCoordsLine(const std::string& path, std::int64_t line, const std::string& what) {
    fail(kFailed, path + " line " + std::to_string(line) + ": " + what + "; fix the line and run again");
}

int kindNamed(const std::string& name) {
    if (name == "planar") return 0;
    if (name == "lonlat") return 1;
    fail(kUsage, "--coords-kind is planar (projected x, y) or lonlat (longitude, latitude in degrees), not " + name);
}

}  // namespace

std::string coordsPathFor(const std::string& topoPath) {
    const std::string ext = ".topo";
    // The name must be longer than the extension, so a file called just .topo becomes .topo.coords
    // and not .coords.
    if (topoPath.size() > ext.size() && topoPath.compare(topoPath.size() - ext.size(), ext.size(), ext) == 0)
        return topoPath.substr(0, topoPath.size() - ext.size()) + ".coords";
    return topoPath + ".coords";
}

NodeCoords readDimacsCoords(const std::string& path) {
    TextInput in(path);
    NodeCoords c;
    c.kind = 1;
    std::string line;
    while (in.readLine(line)) {
        // The p line is skipped like a comment, so its count is not compared with the number of v
        // lines read.
        if (line.empty() || line[0] == 'c' || line[0] == 'p') continue;
        std::istringstream fields(line);
        std::string tag, extra;
        long long id = 0, x = 0, y = 0;
        // The last read has to fail: a fifth word on the line makes the entry bad.
        if (!(fields >> tag >> id >> x >> y) || tag != "v" || (fields >> extra))
            badCoordsLine(path, in.lineNumber(), "expected 'v ID X Y' (whole numbers), found '" + line + "'");
        if (id < INT32_MIN || id > INT32_MAX) badCoordsLine(path, in.lineNumber(), "node id outside 32 bits");
        if (x < -180000000 || x > 180000000 || y < -90000000 || y > 90000000)
            badCoordsLine(path, in.lineNumber(), "X and Y are millionths of a degree: longitude within +-180, "
                                                 "latitude within +-90");
        c.ids.push_back(static_cast<std::int32_t>(id));
        // Millionths become degrees, so -73530767 is stored as -73.530767.
        c.xy.emplace_back(static_cast<double>(x) / 1e6, static_cast<double>(y) / 1e6);
    }
    if (c.ids.empty()) fail(kFailed, path + " holds no 'v ID X Y' line; is it a DIMACS coordinates file?");
    return c;
}

void writeCoordsFile(const std::string& path, const NodeCoords& coords) {
    std::string bytes = "VPCOORDS";
    put32(bytes, 1);
    put32(bytes, static_cast<std::uint32_t>(coords.kind));
    put64(bytes, coords.ids.size());
    for (std::size_t k = 0; k < coords.ids.size(); ++k) {
        put32(bytes, static_cast<std::uint32_t>(coords.ids[k]));
        putDouble(bytes, coords.xy[k].first);
        putDouble(bytes, coords.xy[k].second);
    }
    // Writing under another name and renaming at the end keeps a half-written file from appearing
    // under the final path.
    const std::string part = path + ".part";
    std::FILE* f = std::fopen(part.c_str(), "wb");
    if (!f) fail(kFailed, "cannot create " + part + ": " + std::strerror(errno) + "; check the folder");
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The close comes first so that it runs even after a short write, and because buffered bytes
    // may only fail to reach the disk then. The rename happens only when both went well.
    if (std::fclose(f) != 0 || !written || std::rename(part.c_str(), path.c_str()) != 0) {
        std::remove(part.c_str());
        fail(kFailed, "cannot write " + path + " (disk full or not writable?)");
    }
}

CoordsRequest coordsRequest(Args& args) {
    CoordsRequest r;
    r.dimacsFile = args.option("--coords", "");
    r.kind = args.option("--coords-kind", "");
    // Called for its check alone: a wrong kind fails here, before any coordinates are read.
    if (!r.kind.empty()) kindNamed(r.kind);
    return r;
}

bool coordsForConversion(const CoordsRequest& request, const std::vector<std::pair<double, double>>& positions,
                         NodeCoords& c) {
    if (!request.dimacsFile.empty()) {
        c = readDimacsCoords(request.dimacsFile);
    } else if (!positions.empty()) {
        c.xy = positions;
        for (std::size_t k = 0; k < positions.size(); ++k) c.ids.push_back(static_cast<std::int32_t>(k + 1));
    } else {
        return false;
    }
    // Comes last so that the request overrides the source's own kind. It changes only the label:
    // values from a DIMACS file stay divided by a million even when planar is asked for.
    if (!request.kind.empty()) c.kind = kindNamed(request.kind);
    return true;
}

std::string writeCoordsBeside(const std::string& topoPath, const NodeCoords& coords) {
    if (topoPath == "-") fail(kUsage, "coordinates need a named OUT.topo for their file OUT.coords");
    const std::string path = coordsPathFor(topoPath);
    writeCoordsFile(path, coords);
    return path;
}

}  // namespace tool
