// Reading road networks in common text formats into link records:
//  - DIMACS shortest-path files ("p sp N M", arcs "a U V W", one-way);
//  - PACE graphs ("p tw N M", edges "U V", two-way, lengths from a hash of
//    the two node ids so that everyone measures the same network);
//  - CSV of links, header link_id,node_a,node_b,length,direction, or with
//    x_a,y_a,x_b,y_b instead of the node ids (turned into ids by PosToID);
//    names in any case and order, other columns ignored, fields quoted as
//    RFC 4180 has them, ',' or ';' between them.
// The format is recognised from the first line that is not a comment.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "inputs/text_input.h"
#include "inputs/topology.h"

namespace tool {

struct Conversion {
    std::string format;  // "dimacs", "pace" or "csv"
    std::vector<Link> links;
    std::int64_t declaredNodes = -1;  // from the p line, -1 for CSV
    std::int64_t positions = 0;       // coordinate pairs turned into node ids (CSV)
    std::vector<std::pair<double, double>> positionCoords;  // [k]: the pair of node id k + 1
};

struct ConvertOptions {
    char separator = 0;  // of CSV fields: ',' or ';', 0 to take it from the header
};

// Throws Failure(kFailed, "line L: what is wrong") at the first bad line.
Conversion convertText(TextInput& in, const ConvertOptions& options = ConvertOptions());

// Length of PACE edge (u, v).
double paceLength(std::uint32_t u, std::uint32_t v);

}  // namespace tool
