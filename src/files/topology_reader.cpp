#include "files/topology_reader.h"

namespace viapath {
bool readTopologyFile(Engine&, const char*) noexcept { return false; }
}  // namespace viapath
