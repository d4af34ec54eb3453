// The networks of the benchmark, as the records a host would pass to InsLink,
// and the plain arrays (first-out offsets, heads, lengths) that the peer
// libraries are built from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "files/topology_format.h"

namespace bench {

// One InsLink call: the fields of a topology-file record.
using LinkCall = viapath::TopologyRecord;

// A network: node ids run from 1 to nodeCount.
struct RoadNetwork {
    std::string name;
    std::int32_t nodeCount = 0;
    std::vector<LinkCall> links;
};

// Directed arcs by source, for node index = id - 1: the arcs of v are
// [firstOut[v], firstOut[v+1]).
struct ArcArrays {
    std::uint32_t nodeCount = 0;
    std::vector<std::uint32_t> firstOut;
    std::vector<std::uint32_t> head;
    std::vector<float> length;
    std::size_t arcCount() const { return head.size(); }
};

// DIMACS shortest-path file: every `a U V W` line is one one-way link whose
// id is its 1-based position among the arc lines.
RoadNetwork readDimacs(const std::string& path, const std::string& name);

// PACE 2016 graph, xz-compressed (unpacked with `xz -dc`): the k-th edge line
// becomes link k, both ways, with the length of edgeLength().
RoadNetwork readPaceXz(const std::string& path, const std::string& name);

// The length rule for networks without lengths: 1 + (h mod 1000), h a hash of
// the ordered end nodes.
double edgeLength(std::int32_t u, std::int32_t v);

// A road-like grid of width x height nodes (ids row by row): every horizontal
// neighbour pair is joined, a vertical pair with probability `verticalShare`
// (drawn from a fixed seed), all links both ways with the edgeLength() rule.
// With verticalShare 0.38 it has NY's 1.38 links per node.
RoadNetwork makeGrid(std::int32_t width, std::int32_t height, double verticalShare,
                     const std::string& name);

// The arcs of the network's InsLink calls in their travel direction (a
// two-way link gives A->B then B->A), grouped by source, in call order.
ArcArrays arcsOf(const RoadNetwork& net);

// `count` node ids drawn from a fixed seed, the same for every implementation.
std::vector<std::int32_t> pickSources(const RoadNetwork& net, std::size_t count,
                                      std::uint64_t seed);

// Writes the network as a topology file (8-byte header, 24-byte records).
bool writeTopologyFile(const RoadNetwork& net, const std::string& path);

}  // namespace bench
