// The extended C interface (viapath_ext.h) without a handle: what belongs to
// no network, and the calls of earlier versions, each the viapath_net_* call
// (ext/net_exports.cpp) on the default network.
#include "viapath_ext.h"

#include "ext/last_error.h"
#include "jobs/thread_count.h"

namespace ext = viapath::ext;

extern "C" {

// Leaves the last error as it is, so a host can ask for the version between a failure and reading
// its reason.
VIAPATH_API const char* VIAPATH_CALL viapath_version(void) { return VIAPATH_VERSION_STRING; }

// Must not clear the last error first, as other calls do, or the reason would be gone before the
// host could read it.
VIAPATH_API const char* VIAPATH_CALL viapath_last_error(void) { return ext::lastError(); }

// Gives the number that a thread count of 0 stands for in the hierarchy calls, which resolve it
// through the same defaultThreadCount().
VIAPATH_API int VIAPATH_CALL viapath_default_threads(void) {
    // No guardedCall runs here to clear the last error, so an earlier call's reason is dropped by
    // hand.
    ext::clearLastError();
    return static_cast<int>(viapath::defaultThreadCount());
}

// Like the forwarding calls below, it checks nothing itself and returns the status of the
// viapath_net_* form unchanged.
VIAPATH_API int VIAPATH_CALL viapath_has_node(int32_t node) {
    return viapath_net_has_node(viapath_default_network(), node);
}

VIAPATH_API int VIAPATH_CALL viapath_tree_link(int32_t node, int32_t* link) {
    return viapath_net_tree_link(viapath_default_network(), node, link);
}

// The callback and its user pointer go through untouched, so on_row gets the same user value that
// the host passed here.
VIAPATH_API int VIAPATH_CALL viapath_matrix_rows(const int32_t* sources, int32_t source_count,
                                                 const int32_t* targets, int32_t target_count,
                                                 int threads, viapath_row_fn on_row, void* user) {
    return viapath_net_matrix_rows(viapath_default_network(), sources, source_count, targets,
                                   target_count, threads, on_row, user);
}

VIAPATH_API int VIAPATH_CALL viapath_matrix(const int32_t* sources, int32_t source_count,
                                            const int32_t* targets, int32_t target_count,
                                            int threads, float* out) {
    return viapath_net_matrix(viapath_default_network(), sources, source_count, targets,
                              target_count, threads, out);
}

VIAPATH_API int VIAPATH_CALL viapath_within(int32_t source, double limit, int32_t* nodes,
                                           float* distances, int32_t* predecessors,
                                           int32_t* links, int32_t capacity, int32_t* count) {
    return viapath_net_within(viapath_default_network(), source, limit, nodes, distances,
                              predecessors, links, capacity, count);
}

VIAPATH_API int VIAPATH_CALL viapath_save_table(const char* path, int mode, int threads,
                                                viapath_progress_fn progress, void* user) {
    return viapath_net_save_table(viapath_default_network(), path, mode, threads, progress, user);
}

// The three arrays share one count, and kind applies to the whole call: planar or longitude and
// latitude.
VIAPATH_API int VIAPATH_CALL viapath_set_coords(const int32_t* nodes, const double* x,
                                                const double* y, int32_t count, int kind) {
    return viapath_net_set_coords(viapath_default_network(), nodes, x, y, count, kind);
}

VIAPATH_API int VIAPATH_CALL viapath_load_coords(const char* path) {
    return viapath_net_load_coords(viapath_default_network(), path);
}

VIAPATH_API int VIAPATH_CALL viapath_node_coords(int32_t node, double* x, double* y) {
    return viapath_net_node_coords(viapath_default_network(), node, x, y);
}

// A null distance is accepted when only the node is wanted; a null node is refused.
VIAPATH_API int VIAPATH_CALL viapath_nearest_node(double x, double y, int32_t* node,
                                                  double* distance) {
    return viapath_net_nearest_node(viapath_default_network(), x, y, node, distance);
}

VIAPATH_API int VIAPATH_CALL viapath_read_topology(const char* path, viapath_topology_report* report) {
    return viapath_net_read_topology(viapath_default_network(), path, report);
}

}  // extern "C"
