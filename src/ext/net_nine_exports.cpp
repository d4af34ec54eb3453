// The nine functions on a network of the host's (viapath_net_ins_link, ...):
// the bodies of the nine exports, on the handle given; a null handle gives
// the function's failure value.
#include "viapath_ext.h"

#include "engine/nine_calls.h"

namespace nine = viapath::nine;

extern "C" {

// Each export here tests the handle before writing *net, since forming a reference from a null
// pointer is undefined. The null branch calls nothing, so it leaves the last error as it was,
// unlike onNetwork.
VIAPATH_API viapath_bool VIAPATH_CALL viapath_net_ins_link(viapath_network* net, int link_id,
                                                           int node_a, int node_b, double length,
                                                           int direction) {
    return net ? nine::insLink(*net, link_id, node_a, node_b, length, direction) : nine::kFalse;
}

VIAPATH_API viapath_bool VIAPATH_CALL viapath_net_stp(viapath_network* net, int source_node) {
    return net ? nine::stp(*net, source_node) : nine::kFalse;
}

VIAPATH_API viapath_bool VIAPATH_CALL viapath_net_stps(viapath_network* net, int node_a,
                                                       int node_b) {
    return net ? nine::stps(*net, node_a, node_b) : nine::kFalse;
}

// Answer and failure share the return type, so a host must know the failure value to tell them
// apart. The mode goes on as given.
VIAPATH_API int VIAPATH_CALL viapath_net_pi(viapath_network* net, int node_id, int mode) {
    return net ? nine::pi(*net, node_id, mode) : nine::kPiFailure;
}

VIAPATH_API double VIAPATH_CALL viapath_net_pv(viapath_network* net, int node_id, int mode) {
    return net ? nine::pv(*net, node_id, mode) : nine::kPvFailure;
}

// The failure value for a null handle is this function's own constant, not kFalse, because the
// result is an id.
VIAPATH_API int VIAPATH_CALL viapath_net_link_id(viapath_network* net, int node_a, int node_b,
                                                 int direction) {
    return net ? nine::linkId(*net, node_a, node_b, direction) : nine::kLinkIdFailure;
}

VIAPATH_API int VIAPATH_CALL viapath_net_pos_to_id(viapath_network* net, double x, double y) {
    return net ? nine::posToId(*net, x, y) : nine::kPosToIdFailure;
}

// Gives only a yes or no; viapath_net_read_topology is the call that returns a status and the
// reader's counts.
VIAPATH_API viapath_bool VIAPATH_CALL viapath_net_read_topo_file(viapath_network* net,
                                                                 const char* path) {
    return net ? nine::readTopoFile(*net, path) : nine::kFalse;
}

// The path and mode are not checked at this level, only the handle.
VIAPATH_API viapath_bool VIAPATH_CALL viapath_net_save_stp_file(viapath_network* net,
                                                                const char* path, int mode) {
    return net ? nine::saveStpFile(*net, path, mode) : nine::kFalse;
}

}  // extern "C"
