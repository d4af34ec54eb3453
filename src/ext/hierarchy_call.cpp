/*
 * Builds, saves, loads and queries hierarchies for the C interface. A handle remembers its network
 * and the generation that network had when the handle was made; checkCurrent compares the two
 * before each save or query, so a hierarchy never answers for a network that has changed since.
 * Queries turn node ids into indices, borrow a query object from the handle, work in exact lengths
 * and convert to double only for the host. Helpers return VIAPATH_OK or a status whose reason is
 * already recorded, which the callers pass on.
 */
#include "ext/hierarchy_call.h"

#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "ext/guarded_call.h"
#include "hierarchy/bucket_matrix.h"
#include "hierarchy/hierarchy_build.h"
#include "hierarchy/hierarchy_file.h"
#include "hierarchy/network_fingerprint.h"
#include "jobs/thread_count.h"

namespace viapath::ext {
namespace {

// Zero asks for the default count and a positive number is taken as it is: 3 gives 3. On failure
// count stays unset, so callers must return before using it.
int checkThreads(int threads, unsigned& count) {
    if (threads < 0) return fail(VIAPATH_E_ARGUMENT, "negative thread count %d", threads);
    count = threads == 0 ? defaultThreadCount() : static_cast<unsigned>(threads);
    return VIAPATH_OK;
}

// Has to run before any index is looked up, because the indices inside the hierarchy belong to the
// network as it was at that generation.
int checkCurrent(const viapath_hierarchy& h) {
    if (generationOf(*h.net) != h.generation)
        return fail(VIAPATH_E_STALE, "the network changed after the hierarchy was built");
    return VIAPATH_OK;
}

// The node index of `id`, or VIAPATH_E_NO_NODE.
int indexOf(const viapath_hierarchy& h, std::int32_t id, NodeIndex& v) {
    // The second test keeps an index beyond the hierarchy's own nodes from reaching a query. v is
    // overwritten even on failure.
    v = networkOf(*h.net).nodes().find(id);
    if (v == kNoNode || v >= h.h.nodeCount())
        return fail(VIAPATH_E_NO_NODE, "node %d is not in the network", static_cast<int>(id));
    return VIAPATH_OK;
}

// Stops at the first id that is not found, leaving out partly filled, so its contents count only
// after VIAPATH_OK. A null array is accepted when count is 0.
int indicesOf(const viapath_hierarchy& h, const std::int32_t* ids, std::int32_t count,
              const char* what, std::vector<NodeIndex>& out) {
    if (count < 0) return fail(VIAPATH_E_ARGUMENT, "negative %s count %d", what, count);
    if (count > 0 && ids == nullptr) return fail(VIAPATH_E_ARGUMENT, "no %s", what);
    out.resize(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i)
        if (int status = indexOf(h, ids[i], out[static_cast<std::size_t>(i)])) return status;
    return VIAPATH_OK;
}

// kNoExactLength marks a missing route and must be caught before scaling, which would turn it into
// an ordinary number.
double toDistance(const Hierarchy& h, ExactLength d) {
    return d == kNoExactLength ? std::numeric_limits<double>::infinity() : h.scale.toDouble(d);
}

// A query object for the length of one call.
class Borrowed {
public:
    explicit Borrowed(viapath_hierarchy& h) : h_(h), q_(h.takeQuery()) {}
    // The destructor returns the query on every way out, an exception included, so the handle gets
    // it back even when a search runs out of memory.
    ~Borrowed() { h_.giveBack(std::move(q_)); }
    HierarchyQuery& operator*() { return *q_; }

private:
    viapath_hierarchy& h_;
    std::unique_ptr<HierarchyQuery> q_;
};

}  // namespace

int buildHierarchyFor(viapath_network& net, int threads, viapath_progress_fn progress,
                      void* user, viapath_hierarchy** out) {
    if (out == nullptr) return fail(VIAPATH_E_ARGUMENT, "no place for the hierarchy");
    *out = nullptr;
    unsigned count;
    if (int status = checkThreads(threads, count)) return status;
    // Held by the unique_ptr until the end, so cancelling, a refusal or an exception frees the
    // unfinished hierarchy while the host's pointer stays null.
    auto made = std::make_unique<viapath_hierarchy>();
    made->net = &net;
    // Taken before the build reads the network, so the stamp describes the state the hierarchy is
    // made from.
    made->generation = generationOf(net);
    HierarchyBuildOptions options;
    options.threads = count;
    if (progress != nullptr)
        options.progress = [progress, user](std::size_t done, std::size_t total) {
            // The two conventions are opposite: the host returns nonzero to stop, while the
            // builder's callback returns true to go on. A host answer of 0 thus becomes true.
            return progress(user, static_cast<std::int32_t>(done),
                            static_cast<std::int32_t>(total)) == 0;
        };
    switch (buildHierarchy(networkOf(net).forward(), options, made->h)) {
        case HierarchyBuildStatus::kCancelled:
            return fail(VIAPATH_E_CANCELLED, "the build was cancelled");
        case HierarchyBuildStatus::kTooWide:
            return fail(VIAPATH_E_ARGUMENT,
                        "the lengths span too many orders of magnitude for exact 64-bit sums");
        case HierarchyBuildStatus::kDone:
            break;
    }
    *out = made.release();
    return VIAPATH_OK;
}

// The network's fingerprint is written along with the hierarchy, and loadHierarchyFile passes its
// own network's fingerprint for comparison. A stale hierarchy is refused first, since it would be
// stored under the fingerprint of a network it does not fit.
int saveHierarchyFile(const viapath_hierarchy& h, const char* path) {
    if (path == nullptr) return fail(VIAPATH_E_ARGUMENT, "no file name");
    if (int status = checkCurrent(h)) return status;
    errno = 0;
    if (saveHierarchy(h.h, networkFingerprint(networkOf(*h.net)), path) != HierarchyFileStatus::kOk)
        return fail(VIAPATH_E_IO, "cannot write %s: %s", path,
                    errno != 0 ? std::strerror(errno) : "write failed");
    return VIAPATH_OK;
}

int loadHierarchyFile(viapath_network& net, const char* path, viapath_hierarchy** out) {
    if (out == nullptr || path == nullptr) return fail(VIAPATH_E_ARGUMENT, "no file name or no place for the hierarchy");
    *out = nullptr;
    auto made = std::make_unique<viapath_hierarchy>();
    made->net = &net;
    // The generation is not read from the file: the loaded handle is stamped with the network's
    // present one, which the fingerprint check justifies.
    made->generation = generationOf(net);
    const Network& network = networkOf(net);
    std::string why;
    errno = 0;
    switch (loadHierarchy(path, networkFingerprint(network), network.nodes().size(), made->h,
                          why)) {
        case HierarchyFileStatus::kIo:
            return fail(VIAPATH_E_IO, "cannot read %s: %s", path,
                        errno != 0 ? std::strerror(errno) : "read failed");
        case HierarchyFileStatus::kFormat:
            return fail(VIAPATH_E_FORMAT, "%s: %s", path, why.c_str());
        // A well-formed file made for another network reads as stale, not as a format error, so a
        // host can tell that it should rebuild.
        case HierarchyFileStatus::kForeign:
            return fail(VIAPATH_E_STALE, "%s: %s", path, why.c_str());
        case HierarchyFileStatus::kOk:
            break;
    }
    *out = made.release();
    return VIAPATH_OK;
}

// Two nodes without a route between them are no failure: the status is VIAPATH_OK and the distance
// infinity.
int hierarchyDistance(viapath_hierarchy& h, std::int32_t from, std::int32_t to, double* distance) {
    if (distance == nullptr) return fail(VIAPATH_E_ARGUMENT, "no place for the distance");
    if (int status = checkCurrent(h)) return status;
    NodeIndex s, t;
    if (int status = indexOf(h, from, s)) return status;
    if (int status = indexOf(h, to, t)) return status;
    Borrowed query(h);
    *distance = toDistance(h.h, (*query).distance(s, t));
    return VIAPATH_OK;
}

namespace {

// The route of one query, for the route calls.
struct FoundRoute {
    ExactLength distance = kNoExactLength;
    std::vector<NodeIndex> nodes;
    std::vector<std::int32_t> links;
    std::vector<ExactLength> lengths;
};

// Shared by both route calls. buffer is only tested for null, never written; the callers copy the
// result out themselves. count receives the full number of nodes even when capacity is too small,
// so a first call with capacity 0 and a null buffer can ask for the size.
int findRoute(viapath_hierarchy& h, std::int32_t from, std::int32_t to, std::int32_t capacity,
              const void* buffer, std::int32_t* count, FoundRoute& found) {
    if (count == nullptr || capacity < 0 || (capacity > 0 && buffer == nullptr))
        return fail(VIAPATH_E_ARGUMENT, "no room described for the route");
    if (int status = checkCurrent(h)) return status;
    NodeIndex s, t;
    if (int status = indexOf(h, from, s)) return status;
    if (int status = indexOf(h, to, t)) return status;
    Borrowed query(h);
    // distance() must come first, as route() takes no nodes and unfolds the search just made on
    // the same query object.
    found.distance = (*query).distance(s, t);
    (*query).route(found.nodes, found.links, &found.lengths);
    *count = static_cast<std::int32_t>(found.nodes.size());
    return found.nodes.size() > static_cast<std::size_t>(capacity) ? VIAPATH_MORE_ROOM
                                                                    : VIAPATH_OK;
}

}  // namespace

int hierarchyRoute(viapath_hierarchy& h, std::int32_t from, std::int32_t to, double* distance,
                   std::int32_t* nodes, std::int32_t* links, std::int32_t capacity,
                   std::int32_t* count) {
    // findRoute can test only one buffer, so both are tested here.
    if (capacity > 0 && (nodes == nullptr || links == nullptr))
        return fail(VIAPATH_E_ARGUMENT, "no room described for the route");
    FoundRoute found;
    const int status = findRoute(h, from, to, capacity, nodes, count, found);
    if (status < 0) return status;
    // Written before the room is judged: with 5 nodes on the route and a capacity of 3, the host
    // gets the distance and a count of 5, while nodes and links stay untouched.
    if (distance != nullptr) *distance = toDistance(h.h, found.distance);
    if (status != VIAPATH_OK) return status;
    const NodeIds& ids = networkOf(*h.net).nodes();
    for (std::size_t i = 0; i < found.nodes.size(); ++i) nodes[i] = ids.id(found.nodes[i]);
    for (std::size_t i = 0; i < found.links.size(); ++i) links[i] = found.links[i];
    return VIAPATH_OK;
}

int hierarchyRouteDistances(viapath_hierarchy& h, std::int32_t from, std::int32_t to,
                            double* distances, std::int32_t capacity, std::int32_t* count) {
    FoundRoute found;
    const int status = findRoute(h, from, to, capacity, distances, count, found);
    if (status != VIAPATH_OK) return status;
    ExactLength at = 0;
    for (std::size_t i = 0; i < found.nodes.size(); ++i) {
        // Sums in exact units and converts each partial sum by itself, so rounding does not build
        // up along the route. Lengths that scale to 3 and 4 give 0, 3 and 7. There is one length
        // fewer than nodes, hence i - 1.
        if (i > 0) at += found.lengths[i - 1];
        distances[i] = h.h.scale.toDouble(at);
    }
    return VIAPATH_OK;
}

int hierarchyMatrix(viapath_hierarchy& h, const std::int32_t* sources, std::int32_t sourceCount,
                    const std::int32_t* targets, std::int32_t targetCount, int threads,
                    double* out) {
    unsigned count;
    if (int status = checkThreads(threads, count)) return status;
    if (int status = checkCurrent(h)) return status;
    std::vector<NodeIndex> s, t;
    if (int status = indicesOf(h, sources, sourceCount, "source", s)) return status;
    if (int status = indicesOf(h, targets, targetCount, "target", t)) return status;
    if (out == nullptr && !s.empty() && !t.empty())
        return fail(VIAPATH_E_ARGUMENT, "no place for the matrix");
    // Returns only after both lists are checked, so an unknown id is reported even when the other
    // list is empty. With either list empty, out may be null.
    if (s.empty() || t.empty()) return VIAPATH_OK;
    bucketMatrix(h.h, s.data(), s.size(), t.data(), t.size(), count, out);
    return VIAPATH_OK;
}

// The return value carries the answer itself, 1 or 0, unless the hierarchy is stale; callers must
// not read it as a plain status.
int hierarchyMatchesStp(const viapath_hierarchy& h) {
    if (int status = checkCurrent(h)) return status;
    return h.h.floatSumsExact() ? 1 : 0;
}

}  // namespace viapath::ext
