// The fingerprint that ties a sidecar (.coords, .shapes, .osmids) to the
// topology file it was written with: FNV-1a (64-bit) over every byte of the
// topology file, header and records. Every sidecar keeps it as a
// little-endian uint64 at bytes 24..31, so that a sidecar left over from an
// earlier conversion, or copied from another network, is refused instead of
// describing the wrong nodes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "inputs/topology.h"

namespace tool {

// The fingerprint of the file writeTopologyFile makes of `links`
// (`nodeCount`: countNodes(links) when known, -1 to count them).
std::uint64_t topologyFingerprint(const std::vector<Link>& links, std::int32_t nodeCount = -1);
// The fingerprint of the file at `path`. Throws Failure when it cannot be read.
std::uint64_t topologyFileFingerprint(const std::string& path);

// What a sidecar's header says of its topology.
enum class SidecarMatch { Matches, Unmarked /* a version-1 .coords: no fingerprint */ };

// Refuses (Failure, kFailed) the sidecar at `sidecarPath` when its
// fingerprint is not that of `topoPath`, saying which files and what to do.
// `magic` is the sidecar's 8-byte magic; a .coords of version 1, which has
// no fingerprint, is accepted after a warning on standard error (from
// `command`, may be empty). A topology that is not a regular file (standard input) cannot
// be read twice and is not checked.
SidecarMatch checkSidecar(const std::string& command, const std::string& sidecarPath,
                          const std::string& topoPath, const char* magic);

// Sidecar names beside X.topo: X.coords, X.shapes, X.osmids.
std::string sidecarPathFor(const std::string& topoPath, const char* extension);

}  // namespace tool
