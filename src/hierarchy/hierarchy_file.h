// The hierarchy file: a hierarchy with the fingerprint of the network it was
// built for (hierarchy/network_fingerprint.h). Layout in docs/formats.md;
// little-endian on every platform.
#pragma once

#include <cstdint>
#include <string>

#include "hierarchy/hierarchy.h"

namespace viapath {

enum class HierarchyFileStatus {
    kOk,
    kIo,       // cannot open, read or write (errno tells why)
    kFormat,   // not a hierarchy file, another version, or damaged
    kForeign,  // a hierarchy of another network (or of this one before a change)
};

// Paths are UTF-8, opened by their wide form on Windows (platform/file_names.h).
// Throws std::bad_alloc.
HierarchyFileStatus saveHierarchy(const Hierarchy& h, std::uint64_t fingerprint,
                                  const char* path);
// Reads a hierarchy saved for the network of `fingerprint` with `nodeCount`
// nodes; anything else is refused and `out` left as it was. `why` says what
// was wrong. Throws std::bad_alloc.
HierarchyFileStatus loadHierarchy(const char* path, std::uint64_t fingerprint,
                                  std::size_t nodeCount, Hierarchy& out, std::string& why);

}  // namespace viapath
