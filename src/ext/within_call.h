// viapath_within: the host's arguments checked, the bounded search run over
// the network's forward graph, its nodes written into the host's arrays.
#pragma once

#include <cstdint>

struct viapath_network;

namespace viapath::ext {

// A status of viapath_ext.h (VIAPATH_MORE_ROOM too); the reason of a failure
// in the last error.
int within(viapath_network& net, std::int32_t source, double limit, std::int32_t* nodes,
           float* distances, std::int32_t* predecessors, std::int32_t* links,
           std::int32_t capacity, std::int32_t* count) noexcept;

}  // namespace viapath::ext
