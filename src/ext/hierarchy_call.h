// The bodies of the extended interface's hierarchy calls
// (viapath_hierarchy_*), behind the exports' firewall.
#pragma once

#include "ext/hierarchy_handle.h"
#include "viapath_ext.h"

namespace viapath::ext {

// None of these functions is noexcept: they allocate, so they have to be called through
// guardedCall. On success *out owns a new hierarchy that the host must destroy.
int buildHierarchyFor(viapath_network& net, int threads, viapath_progress_fn progress,
                      void* user, viapath_hierarchy** out);
int saveHierarchyFile(const viapath_hierarchy& h, const char* path);
// The result belongs to the host, as with a build; the file must match net's fingerprint.
int loadHierarchyFile(viapath_network& net, const char* path, viapath_hierarchy** out);
int hierarchyDistance(viapath_hierarchy& h, std::int32_t from, std::int32_t to, double* distance);
// capacity counts nodes, and both arrays must have room for that many entries.
int hierarchyRoute(viapath_hierarchy& h, std::int32_t from, std::int32_t to, double* distance,
                   std::int32_t* nodes, std::int32_t* links, std::int32_t capacity,
                   std::int32_t* count);
int hierarchyRouteDistances(viapath_hierarchy& h, std::int32_t from, std::int32_t to,
                            double* distances, std::int32_t capacity, std::int32_t* count);
int hierarchyMatrix(viapath_hierarchy& h, const std::int32_t* sources, std::int32_t sourceCount,
                    const std::int32_t* targets, std::int32_t targetCount, int threads,
                    double* out);
// Returns 1 or 0, or a failure status.
int hierarchyMatchesStp(const viapath_hierarchy& h);

}  // namespace viapath::ext
