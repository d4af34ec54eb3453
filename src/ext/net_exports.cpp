// The network handles of the extended interface and every extended call on
// a network (viapath_net_*): each checks the handle and hands over to the
// modules named here.
#include "viapath_ext.h"

#include <new>

#include "engine/network_handle.h"
#include "ext/add_links_call.h"
#include "ext/coordinates_call.h"
#include "ext/matrix_call.h"
#include "ext/network_call.h"
#include "ext/network_queries.h"
#include "ext/table_save.h"
#include "ext/topology_call.h"
#include "ext/within_call.h"

namespace ext = viapath::ext;
using ext::onNetwork;
using viapath::Access;

extern "C" {

// Either kind of failure gives a null handle: nothrow covers the allocation of the object itself,
// the catch an exception from its construction, which must not cross the C interface.
VIAPATH_API viapath_network* VIAPATH_CALL viapath_network_create(void) {
    try {
        return new (std::nothrow) viapath_network;
    } catch (...) {
        return nullptr;
    }
}

// Null and the default network are ignored. Nothing is returned, so a host is not told when a
// network in use was left in place.
VIAPATH_API void VIAPATH_CALL viapath_network_destroy(viapath_network* net) {
    if (net == nullptr || net == &viapath::defaultNetwork()) return;
    // The inner block ends the access before the delete, since using_ was made on the network and
    // must not outlive it. The answer is carried out in this variable.
    bool unused;
    {
        // A network a call is using (this thread's, from its callback) stays.
        const viapath::NetworkAccess using_(*net, Access::kChange);
        unused = using_.granted();
    }
    if (unused) delete net;
}

VIAPATH_API viapath_network* VIAPATH_CALL viapath_default_network(void) {
    return &viapath::defaultNetwork();
}

// Needs the network for a change. If it is refused as busy, addLinks is not reached and none of
// the host's arrays are read.
VIAPATH_API int VIAPATH_CALL viapath_network_add_links(viapath_network* net,
                                                       const int32_t* link_ids,
                                                       const int32_t* tails, const int32_t* heads,
                                                       const double* lengths,
                                                       const int32_t* directions, int32_t count) {
    return onNetwork(net, Access::kChange, [&](viapath_network& n) {
        return ext::addLinks(n.engine, link_ids, tails, heads, lengths, directions, count);
    });
}

// The answer and the failures share one int: 1 or 0 from hasNode, or the status for a null handle
// or a busy network. A nonzero result alone is therefore not a yes.
VIAPATH_API int VIAPATH_CALL viapath_net_has_node(viapath_network* net, int32_t node) {
    return onNetwork(net, Access::kGlance,
                     [&](viapath_network& n) { return ext::hasNode(n.engine, node) ? 1 : 0; });
}

// Reads the forward results held in the engine, hence kReadResults rather than the kRead of the
// matrix calls. The link pointer is tested inside the body because treeLink takes a reference.
VIAPATH_API int VIAPATH_CALL viapath_net_tree_link(viapath_network* net, int32_t node,
                                                   int32_t* link) {
    return onNetwork(net, Access::kReadResults, [&](viapath_network& n) {
        if (link == nullptr) return ext::fail(VIAPATH_E_ARGUMENT, "no place for the link");
        return ext::treeLink(n.engine, node, *link);
    });
}

VIAPATH_API int VIAPATH_CALL viapath_net_matrix_rows(viapath_network* net, const int32_t* sources,
                                                     int32_t source_count, const int32_t* targets,
                                                     int32_t target_count, int threads,
                                                     viapath_row_fn on_row, void* user) {
    return onNetwork(net, Access::kRead, [&](viapath_network& n) {
        // Lives until the body returns, so it covers the whole computation, including the calls to
        // the host's row callback.
        const viapath::SearchFormGuard laidOut(n, false);
        return ext::matrixRows(n.engine, sources, source_count, targets, target_count, threads,
                               on_row, user);
    });
}

// The array must hold source_count x target_count floats, one row per source. With 4 targets, the
// cell for source 2 and target 1, both counted from 0, is out[9].
VIAPATH_API int VIAPATH_CALL viapath_net_matrix(viapath_network* net, const int32_t* sources,
                                                int32_t source_count, const int32_t* targets,
                                                int32_t target_count, int threads, float* out) {
    return onNetwork(net, Access::kRead, [&](viapath_network& n) {
        const viapath::SearchFormGuard laidOut(n, false);
        return ext::matrixInto(n.engine, sources, source_count, targets, target_count, threads,
                               out);
    });
}

// Hands over the whole network rather than its engine, because the search borrows the scratch
// object and the lock kept beside the engine.
VIAPATH_API int VIAPATH_CALL viapath_net_within(viapath_network* net, int32_t source, double limit,
                                               int32_t* nodes, float* distances,
                                               int32_t* predecessors, int32_t* links,
                                               int32_t capacity, int32_t* count) {
    return onNetwork(net, Access::kRead, [&](viapath_network& n) {
        const viapath::SearchFormGuard laidOut(n, false);
        return ext::within(n, source, limit, nodes, distances, predecessors, links,
                           capacity, count);
    });
}

// Takes kSearch where the matrix calls take kRead: the export is given the engine's forward
// results as well as its network, and computeMatrix only the network.
VIAPATH_API int VIAPATH_CALL viapath_net_save_table(viapath_network* net, const char* path,
                                                    int mode, int threads,
                                                    viapath_progress_fn progress, void* user) {
    return onNetwork(net, Access::kSearch, [&](viapath_network& n) {
        const viapath::SearchFormGuard laidOut(n, false);
        return ext::saveTable(n.engine, path, mode, threads, progress, user);
    });
}

// Works on the coordinates kept beside the engine. The engine is not passed on here, nor in the
// three coordinate calls below.
VIAPATH_API int VIAPATH_CALL viapath_net_set_coords(viapath_network* net, const int32_t* nodes,
                                                    const double* x, const double* y, int32_t count,
                                                    int kind) {
    return onNetwork(net, Access::kChange, [&](viapath_network& n) {
        return ext::setCoordinates(n.coordinates, nodes, x, y, count, kind);
    });
}

VIAPATH_API int VIAPATH_CALL viapath_net_load_coords(viapath_network* net, const char* path) {
    return onNetwork(net, Access::kChange,
                     [&](viapath_network& n) { return ext::loadCoordinates(n.coordinates, path); });
}

// A lookup of one node, with the same kGlance access as viapath_net_has_node.
VIAPATH_API int VIAPATH_CALL viapath_net_node_coords(viapath_network* net, int32_t node, double* x,
                                                     double* y) {
    return onNetwork(net, Access::kGlance, [&](viapath_network& n) {
        return ext::nodeCoordinates(n.coordinates, node, x, y);
    });
}

VIAPATH_API int VIAPATH_CALL viapath_net_nearest_node(viapath_network* net, double x, double y,
                                                      int32_t* node, double* distance) {
    return onNetwork(net, Access::kRead, [&](viapath_network& n) {
        // Made before the search and destroyed after it, all within the network access, which
        // onNetwork gives up only once the body has returned.
        const viapath::SnapIndexGuard indexed(n);
        return ext::nearestNode(n.coordinates, x, y, node, distance);
    });
}

// Loading replaces or adds to what the engine holds, so it counts as a change. On a null handle or
// a busy network the report is not touched, as readTopology is not reached.
VIAPATH_API int VIAPATH_CALL viapath_net_read_topology(viapath_network* net, const char* path,
                                                       viapath_topology_report* report) {
    return onNetwork(net, Access::kChange,
                     [&](viapath_network& n) { return ext::readTopology(n.engine, path, report); });
}

}  // extern "C"
