// viapath_read_topology: ReadTopoFile's reader with its counts handed to the
// host and its failures as statuses instead of a notice.
#pragma once

#include "viapath_ext.h"

namespace viapath {
class Engine;
}

namespace viapath::ext {

int readTopology(Engine& engine, const char* path, viapath_topology_report* report) noexcept;

}  // namespace viapath::ext
