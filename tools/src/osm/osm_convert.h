// convert's part for OpenStreetMap extracts: X.topo with X.coords, X.shapes
// and X.osmids beside it, and a report of what was read.
#pragma once

#include <string>

namespace tool {

struct OsmConvertRequest {
    std::string input, output;
    std::string profile = "car";  // car, bike or foot
    std::string weight = "length";  // length (metres) or time (seconds)
    bool json = false;
};

int convertOsm(const OsmConvertRequest& request);
// `info MAP.osm.pbf`: what a conversion would read and keep, with the
// network's strongly connected components; nothing is written.
int infoOsm(const OsmConvertRequest& request);

}  // namespace tool
