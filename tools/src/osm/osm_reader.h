// Reading an OpenStreetMap extract (.osm.pbf, .osm, .osm.gz, .osm.bz2, through
// libosmium) into a network: the ways a profile takes, cut into one link per
// stretch between junctions (nodes that two ways share, or a way passes
// twice, and the ends of each way), with dense node ids 1..N and link ids
// 1..M. The file is streamed once; only node locations are kept, in a sorted
// array of 16 bytes a node.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "inputs/topology.h"
#include "osm/osm_profile.h"

namespace tool {

struct OsmReport {
    std::int64_t nodesRead = 0, waysRead = 0;
    std::int64_t ways[static_cast<int>(OsmVerdict::kCount)] = {};  // by verdict
    std::int64_t clippedWays = 0;      // kept ways with nodes missing from the extract
    std::int64_t missingRefs = 0;      // their references to those nodes
    std::int64_t firstClippedWay = 0;  // OSM id of the first, for the message
    std::int64_t firstMissingNode = 0;
    std::int64_t waysClippedAway = 0;  // kept ways with fewer than two nodes present
    std::int64_t nodesUsed = 0;        // OSM nodes on the links kept (shape points)
};

struct OsmNetwork {
    std::vector<Link> links;                    // link k + 1 at [k], node ids 1..N
    std::vector<std::int64_t> nodeOsmIds;       // [k]: the OSM node of node k + 1
    std::vector<std::pair<double, double>> nodeLonLat;
    std::vector<std::int64_t> linkWayIds;       // [k]: the OSM way of link k + 1
    std::vector<std::uint64_t> shapeStart;      // link k's points: [start[k], start[k+1])
    // Longitude, latitude in 1e-7 degrees as the file has them (point k is
    // shapeX[k] / 1e7, shapeY[k] / 1e7): half the memory of doubles.
    std::vector<std::int32_t> shapeX, shapeY;
    OsmReport report;
};

enum class OsmWeight { Length, Time };

// Throws Failure naming the element or the damage: a broken or cut file, a
// file whose nodes do not come before its ways, no road at all.
OsmNetwork readOsm(const std::string& path, OsmProfile profile, OsmWeight weight);

}  // namespace tool
