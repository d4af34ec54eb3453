// The extended C interface (viapath_ext.h) over the process-wide Engine of
// the nine functions. Each function only checks what the host passed in and
// hands over; the work is in the modules named here.
#include "viapath_ext.h"

#include "engine/process_engine.h"
#include "ext/coordinates_call.h"
#include "ext/guarded_call.h"
#include "ext/matrix_call.h"
#include "ext/network_queries.h"
#include "ext/table_save.h"
#include "ext/topology_call.h"
#include "geo/coordinate_store.h"
#include "jobs/thread_count.h"

using viapath::processEngine;
namespace ext = viapath::ext;

namespace {
// Beside the Engine, for the library's lifetime like it.
viapath::CoordinateStore theCoordinates;
}  // namespace

extern "C" {

VIAPATH_API const char* VIAPATH_CALL viapath_version(void) { return VIAPATH_VERSION_STRING; }

VIAPATH_API const char* VIAPATH_CALL viapath_last_error(void) { return ext::lastError(); }

VIAPATH_API int VIAPATH_CALL viapath_has_node(int32_t node) {
    ext::clearLastError();
    return ext::hasNode(processEngine(), node) ? 1 : 0;
}

VIAPATH_API int VIAPATH_CALL viapath_tree_link(int32_t node, int32_t* link) {
    ext::clearLastError();
    if (link == nullptr) return ext::fail(VIAPATH_E_ARGUMENT, "no place for the link");
    return ext::treeLink(processEngine(), node, *link);
}

VIAPATH_API int VIAPATH_CALL viapath_default_threads(void) {
    ext::clearLastError();
    return static_cast<int>(viapath::defaultThreadCount());
}

VIAPATH_API int VIAPATH_CALL viapath_matrix_rows(const int32_t* sources, int32_t source_count,
                                                 const int32_t* targets, int32_t target_count,
                                                 int threads, viapath_row_fn on_row, void* user) {
    return ext::matrixRows(processEngine(), sources, source_count, targets, target_count, threads,
                           on_row, user);
}

VIAPATH_API int VIAPATH_CALL viapath_matrix(const int32_t* sources, int32_t source_count,
                                            const int32_t* targets, int32_t target_count,
                                            int threads, float* out) {
    return ext::matrixInto(processEngine(), sources, source_count, targets, target_count, threads,
                           out);
}

VIAPATH_API int VIAPATH_CALL viapath_save_table(const char* path, int mode, int threads,
                                                viapath_progress_fn progress, void* user) {
    return ext::saveTable(processEngine(), path, mode, threads, progress, user);
}

VIAPATH_API int VIAPATH_CALL viapath_set_coords(const int32_t* nodes, const double* x,
                                                const double* y, int32_t count, int kind) {
    return ext::setCoordinates(theCoordinates, nodes, x, y, count, kind);
}

VIAPATH_API int VIAPATH_CALL viapath_load_coords(const char* path) {
    return ext::loadCoordinates(theCoordinates, path);
}

VIAPATH_API int VIAPATH_CALL viapath_node_coords(int32_t node, double* x, double* y) {
    return ext::nodeCoordinates(theCoordinates, node, x, y);
}

VIAPATH_API int VIAPATH_CALL viapath_nearest_node(double x, double y, int32_t* node,
                                                  double* distance) {
    return ext::nearestNode(theCoordinates, x, y, node, distance);
}

VIAPATH_API int VIAPATH_CALL viapath_read_topology(const char* path, viapath_topology_report* report) {
    return ext::readTopology(processEngine(), path, report);
}

}  // extern "C"
