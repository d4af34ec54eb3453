// The nine exported functions, each one line over the default network (see
// engine/network_handle.h): the same bodies serve the extended interface's
// viapath_net_* forms on any network.
#include "viapath.h"

#include "engine/network_handle.h"
#include "engine/nine_calls.h"

using viapath::defaultNetwork;
namespace nine = viapath::nine;

extern "C" {

// Looks at the network's use count without entering it, which keeps loops of insertions cheap; a
// busy network gives kFalse.
VIAPATH_API viapath_bool VIAPATH_CALL InsLink(int linkId, int nodeA, int nodeB, double length,
                                              int direction) {
    return nine::insLink(defaultNetwork(), linkId, nodeA, nodeB, length, direction);
}

// Replaces the forward results, so pi and pv answer for this source afterwards.
VIAPATH_API viapath_bool VIAPATH_CALL stp(int sourceNode) {
    return nine::stp(defaultNetwork(), sourceNode);
}

VIAPATH_API viapath_bool VIAPATH_CALL stps(int nodeA, int nodeB) {
    return nine::stps(defaultNetwork(), nodeA, nodeB);
}

// Enters no use count: only a call from a callback on the same network is refused, with
// kPiFailure.
VIAPATH_API int VIAPATH_CALL pi(int nodeId, int mode) {
    return nine::pi(defaultNetwork(), nodeId, mode);
}

VIAPATH_API double VIAPATH_CALL pv(int nodeId, int mode) {
    return nine::pv(defaultNetwork(), nodeId, mode);
}

VIAPATH_API int VIAPATH_CALL LinkID(int nodeA, int nodeB, int direction) {
    return nine::linkId(defaultNetwork(), nodeA, nodeB, direction);
}

// Runs as a search because the positions share the results' use count; it is refused while another
// search holds that.
VIAPATH_API int VIAPATH_CALL PosToID(double x, double y) {
    return nine::posToId(defaultNetwork(), x, y);
}

// Runs as a change, so it fails while any entered call is still reading the network.
VIAPATH_API viapath_bool VIAPATH_CALL ReadTopoFile(const char* path) {
    return nine::readTopoFile(defaultNetwork(), path);
}

VIAPATH_API viapath_bool VIAPATH_CALL SaveStpFile(const char* path, int mode) {
    return nine::saveStpFile(defaultNetwork(), path, mode);
}

}  // extern "C"
