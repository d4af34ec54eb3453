// The coordinates sidecar of a topology file, written by convert: X.topo's
// node coordinates go to X.coords (any other name: NAME.coords). Layout (the
// library reads it with viapath_load_coords): a 32-byte header, "VPCOORDS",
// uint32 version 2, uint32 kind (0 planar, 1 longitude/latitude degrees),
// uint64 count, uint64 fingerprint of the topology (sidecar_fingerprint.h);
// then `count` 20-byte records int32 id, float64 x, float64 y; all
// little-endian. Version 1 is the same without the fingerprint.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/cli.h"

namespace tool {

struct NodeCoords {
    int kind = 0;  // 0 planar, 1 longitude/latitude in degrees
    std::vector<std::int32_t> ids;
    std::vector<std::pair<double, double>> xy;
};

// X.topo -> X.coords, other names -> NAME.coords.
std::string coordsPathFor(const std::string& topoPath);

// Reads a DIMACS coordinates file ("p aux sp co N", "v ID X Y" with X and Y
// in millionths of a degree) as longitude/latitude degrees. Throws Failure
// naming the line of a bad entry.
NodeCoords readDimacsCoords(const std::string& path);

// Writes the sidecar through a temporary beside it. Throws Failure.
void writeCoordsFile(const std::string& path, const NodeCoords& coords, std::uint64_t fingerprint);

// convert's part: --coords FILE.co, --coords-kind planar|lonlat and
// --coords-out FILE.
struct CoordsRequest {
    std::string dimacsFile;  // empty: none given
    std::string kind;        // empty: the source's own (degrees for .co, planar for CSV)
    std::string outFile;     // empty: the sidecar beside OUT.topo
};
CoordsRequest coordsRequest(Args& args);
// Refuses (kUsage) --coords when OUT.topo is standard output and no
// --coords-out names a file, since there is no name to put the sidecar
// beside, and a --coords-out that names the input or OUT.topo.
void checkCoordsDestination(const CoordsRequest& request, const std::string& input,
                            const std::string& topoPath);

// The coordinates a conversion gives: the request's .co file, or else the
// CSV positions (positions[k] belongs to node id k + 1). False when there are
// none. Read before anything is written, so a bad file leaves no output.
bool coordsForConversion(const CoordsRequest& request,
                         const std::vector<std::pair<double, double>>& positions,
                         NodeCoords& coords);

// Writes the sidecar of OUT.topo (or the request's --coords-out) and returns
// its path; "" when OUT.topo is standard output and no file was named, after
// a warning that the coordinates were left out.
std::string writeCoordsFor(const std::string& topoPath, const CoordsRequest& request,
                           const NodeCoords& coords, std::uint64_t fingerprint);

}  // namespace tool
