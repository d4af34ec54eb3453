// What the server keeps of the network beside the library: each node's
// coordinates and the roads' shapes when the network has them (for
// geometries without a library call), and the links to draw on the map page,
// read once at start-up.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "inputs/road_shapes.h"
#include "inputs/topology.h"

namespace serve {

class NetworkView {
public:
    // Reads the coordinates of the links' nodes from the library (loaded
    // before) and the shapes beside `topoPath` (refusing stale ones); links
    // without coordinates at both ends are not drawn.
    NetworkView(const std::vector<tool::Link>& links, bool lonLat, const std::string& topoPath);

    bool lonLat() const { return lonLat_; }
    bool position(std::int32_t node, double& x, double& y) const;
    bool hasShapes() const { return shapes_.present(); }
    // The line of a route: along each link's road when the shapes are known
    // (links[k] joins nodes[k] and nodes[k + 1]; 0 unknown), else through
    // the nodes; nodes without coordinates are left out.
    std::vector<std::pair<double, double>> line(const std::vector<std::int32_t>& nodes,
                                                const std::vector<std::int32_t>& links) const;
    // {"lonlat": bool, "bbox": [minx, miny, maxx, maxy], "segments": [x1, y1, x2, y2, ...]}:
    // one segment per pair of linked nodes, made once.
    const std::string& drawingJson() const { return drawing_; }

private:
    bool lonLat_;
    tool::RoadShapes shapes_;
    std::unordered_map<std::int32_t, std::pair<double, double>> at_;
    std::string drawing_;
};

}  // namespace serve
