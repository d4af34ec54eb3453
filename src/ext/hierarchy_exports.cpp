// The extended interface's hierarchy calls: each checks its handle and
// hands over to ext/hierarchy_call.h behind the firewall.
#include "viapath_ext.h"

#include "ext/guarded_call.h"
#include "ext/hierarchy_call.h"
#include "ext/network_call.h"

namespace ext = viapath::ext;

namespace {

// A hierarchy's calls read its network: they take it as the network's
// other readers do (busy when a change or a callback's own call holds it).
template <class Body>
int onHierarchy(const viapath_hierarchy* h, Body body) noexcept {
    // Tested before h->net is read below. This path never enters guardedCall, so it clears the
    // last error itself before recording its own.
    if (h == nullptr) {
        ext::clearLastError();
        return ext::fail(VIAPATH_E_ARGUMENT, "no hierarchy (a null handle)");
    }
    // The network is taken first and the body runs inside it, so the generation check and the
    // query that follows see the same network. guardedCall sits innermost and turns exceptions
    // into a status before they reach onNetwork.
    return ext::onNetwork(h->net, viapath::Access::kRead, [&](viapath_network&) {
        return ext::guardedCall(body);
    });
}

}  // namespace

extern "C" {

// Takes the network as a reader, because a build only reads its links. The whole build, progress
// calls included, runs inside onNetwork, so the access lasts until the hierarchy is done or
// cancelled.
VIAPATH_API int VIAPATH_CALL viapath_hierarchy_build(viapath_network* net, int threads,
                                                     viapath_progress_fn progress, void* user,
                                                     viapath_hierarchy** out) {
    return ext::onNetwork(net, viapath::Access::kRead, [&](viapath_network& n) {
        return ext::guardedCall([&] {
            return ext::buildHierarchyFor(n, threads, progress, user, out);
        });
    });
}

// A null handle is fine, as delete ignores it. The call does not go through the network and
// records no error; the host must make sure that no other call is still using h.
VIAPATH_API void VIAPATH_CALL viapath_hierarchy_destroy(viapath_hierarchy* h) { delete h; }

VIAPATH_API int VIAPATH_CALL viapath_hierarchy_save(const viapath_hierarchy* h, const char* path) {
    return onHierarchy(h, [&] { return ext::saveHierarchyFile(*h, path); });
}

// There is no hierarchy handle yet, so this goes through the network handle, as the build does.
VIAPATH_API int VIAPATH_CALL viapath_hierarchy_load(viapath_network* net, const char* path,
                                                    viapath_hierarchy** out) {
    return ext::onNetwork(net, viapath::Access::kRead, [&](viapath_network& n) {
        return ext::guardedCall([&] { return ext::loadHierarchyFile(n, path, out); });
    });
}

VIAPATH_API int VIAPATH_CALL viapath_hierarchy_distance(viapath_hierarchy* h, int32_t from,
                                                        int32_t to, double* distance) {
    return onHierarchy(h, [&] { return ext::hierarchyDistance(*h, from, to, distance); });
}

// When capacity is too small the call still gives count and distance, so a host can size its
// arrays and call again.
VIAPATH_API int VIAPATH_CALL viapath_hierarchy_route(viapath_hierarchy* h, int32_t from,
                                                     int32_t to, double* distance,
                                                     int32_t* nodes, int32_t* links,
                                                     int32_t capacity, int32_t* count) {
    return onHierarchy(h, [&] {
        return ext::hierarchyRoute(*h, from, to, distance, nodes, links, capacity, count);
    });
}

// Gives the running distance at each node of the route, starting with 0 at the first. Its count is
// the same as for viapath_hierarchy_route, so one size serves both.
VIAPATH_API int VIAPATH_CALL viapath_hierarchy_route_distances(viapath_hierarchy* h,
                                                               int32_t from, int32_t to,
                                                               double* distances,
                                                               int32_t capacity, int32_t* count) {
    return onHierarchy(h, [&] {
        return ext::hierarchyRouteDistances(*h, from, to, distances, capacity, count);
    });
}

// A matrix with a single row: the address of the parameter serves as an array of one source, valid
// for as long as the call runs. It asks for one thread, so small repeated queries pay for no
// others.
VIAPATH_API int VIAPATH_CALL viapath_hierarchy_one_to_many(viapath_hierarchy* h, int32_t source,
                                                           const int32_t* targets,
                                                           int32_t target_count, double* out) {
    return onHierarchy(h, [&] {
        return ext::hierarchyMatrix(*h, &source, 1, targets, target_count, 1, out);
    });
}

// A threads value of 0 means the default count, and a negative one is refused.
VIAPATH_API int VIAPATH_CALL viapath_hierarchy_matrix(viapath_hierarchy* h,
                                                      const int32_t* sources,
                                                      int32_t source_count,
                                                      const int32_t* targets,
                                                      int32_t target_count, int threads,
                                                      double* out) {
    return onHierarchy(h, [&] {
        return ext::hierarchyMatrix(*h, sources, source_count, targets, target_count, threads,
                                    out);
    });
}

// Yields 1 or 0 on success, so a host has to test for failure statuses before taking the result as
// yes or no.
VIAPATH_API int VIAPATH_CALL viapath_hierarchy_matches_stp(const viapath_hierarchy* h) {
    return onHierarchy(h, [&] { return ext::hierarchyMatchesStp(*h); });
}

}  // extern "C"
