// The bodies of the nine functions over one network handle: the nine
// exports run them on the default network, the extended interface's
// viapath_net_* forms on the host's. Whatever goes wrong inside becomes the
// function's reserved failure value, never an exception across the C
// boundary.
#pragma once

#include "viapath.h"

struct viapath_network;

namespace viapath::nine {

viapath_bool insLink(viapath_network& net, int linkId, int nodeA, int nodeB, double length,
                     int direction) noexcept;
viapath_bool stp(viapath_network& net, int sourceNode) noexcept;
viapath_bool stps(viapath_network& net, int nodeA, int nodeB) noexcept;
int pi(viapath_network& net, int nodeId, int mode) noexcept;
double pv(viapath_network& net, int nodeId, int mode) noexcept;
int linkId(viapath_network& net, int nodeA, int nodeB, int direction) noexcept;
int posToId(viapath_network& net, double x, double y) noexcept;
viapath_bool readTopoFile(viapath_network& net, const char* path) noexcept;
viapath_bool saveStpFile(viapath_network& net, const char* path, int mode) noexcept;

// The failure values, for a call that cannot reach a network at all.
constexpr viapath_bool kFalse = 0;
constexpr int kPiFailure = -2;
constexpr double kPvFailure = -1.0;
constexpr int kLinkIdFailure = -1;
constexpr int kPosToIdFailure = -1;

}  // namespace viapath::nine
