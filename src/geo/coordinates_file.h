// The coordinates file (layout in docs/formats.md): a 24-byte header (magic
// "VPCOORDS", uint32 version 1, uint32 kind, uint64 record count) and
// 20-byte little-endian records (int32 node id, float64 x, float64 y).
#pragma once

#include <cstdint>
#include <vector>

namespace viapath {

struct CoordinatesFile {
    int kind = 0;
    std::vector<std::int32_t> nodes;
    std::vector<double> x, y;
};

struct CoordinatesFileResult {
    int status;          // a status of viapath_ext.h
    int systemError;     // errno for VIAPATH_E_IO, 0 when the system gave none
    const char* reason;  // what is wrong with the layout, for VIAPATH_E_FORMAT
};

// Reads the whole file. Memory grows with the bytes actually read, never
// with the count the header claims; a file that is not exactly as long as
// its count says is VIAPATH_E_FORMAT. Throws std::bad_alloc.
CoordinatesFileResult readCoordinatesFile(const char* path, CoordinatesFile& out);

}  // namespace viapath
