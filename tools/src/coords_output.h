// The coordinates sidecar of a topology file, written by convert: X.topo's
// node coordinates go to X.coords (any other name: NAME.coords). Layout (the
// library reads it with viapath_load_coords): a 24-byte header, "VPCOORDS",
// uint32 version 1, uint32 kind (0 planar, 1 longitude/latitude degrees),
// uint64 count; then `count` 20-byte records int32 id, float64 x, float64 y;
// all little-endian.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "cli.h"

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
void writeCoordsFile(const std::string& path, const NodeCoords& coords);

// convert's part: --coords FILE.co and --coords-kind planar|lonlat.
struct CoordsRequest {
    std::string dimacsFile;  // empty: none given
    std::string kind;        // empty: the source's own (degrees for .co, planar for CSV)
};
CoordsRequest coordsRequest(Args& args);

// The coordinates a conversion gives: the request's .co file, or else the
// CSV positions (positions[k] belongs to node id k + 1). False when there are
// none. Read before anything is written, so a bad file leaves no output.
bool coordsForConversion(const CoordsRequest& request, const std::vector<std::pair<double, double>>& positions,
                         NodeCoords& coords);

// Writes the sidecar of OUT.topo and returns its path.
std::string writeCoordsBeside(const std::string& topoPath, const NodeCoords& coords);

}  // namespace tool
