// The coordinates file (layout in docs/formats.md): a 24-byte header (magic
// "VPCOORDS", uint32 version 1, uint32 kind, uint64 record count), or in
// version 2 a 32-byte one ending in the uint64 fingerprint of its topology,
// and 20-byte little-endian records (int32 node id, float64 x, float64 y).
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "geo/geo_status.h"

namespace viapath {

struct CoordinatesFile {
    int kind = 0;
    std::vector<std::int32_t> nodes;
    std::vector<double> x, y;
};

struct CoordinatesFileResult {
    GeoStatus status;
    int systemError;     // errno for kCannotRead, 0 when the system gave none
    const char* reason;  // what is wrong with the layout, for kBadFormat
};

// Reads the whole file. Memory grows with the bytes actually read, never
// with the count the header claims; a file that is not exactly as long as
// its count says is kBadFormat. Throws std::bad_alloc.
// Reads from `file`, open for binary reading; the caller closes it.
CoordinatesFileResult readCoordinatesFile(std::FILE* file, CoordinatesFile& out);

}  // namespace viapath
