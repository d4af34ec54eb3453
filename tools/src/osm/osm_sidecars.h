// The sidecars an OpenStreetMap conversion writes beside X.topo (layouts in
// docs/formats.md; every field little-endian, the topology's fingerprint at
// bytes 24..31 as in every sidecar):
//   X.shapes  "VPSHAPES", uint32 version 1, uint32 0, uint64 link count,
//             uint64 fingerprint; then per link: int32 link id, uint32 point
//             count P, P pairs float64 longitude, latitude (its OSM nodes)
//   X.osmids  "VPOSMIDS", uint32 version 1, uint32 0, uint64 node count N,
//             uint64 fingerprint, uint64 link count M; then N int64 OSM node
//             ids (of nodes 1..N), M int64 OSM way ids (of links 1..M)
#pragma once

#include <cstdint>
#include <string>

#include "osm/osm_reader.h"

namespace tool {

void writeShapesFile(const std::string& path, const OsmNetwork& net, std::uint64_t fingerprint);
void writeOsmIdsFile(const std::string& path, const OsmNetwork& net, std::uint64_t fingerprint);

}  // namespace tool
