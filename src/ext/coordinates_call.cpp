/*
 * Puts the coordinate store behind the C interface: each call checks what the store is not asked
 * to check, runs the store's method and turns its GeoStatus into an interface status with a
 * reason. Setting from arrays and loading from a file end in the same store.set call, so both obey
 * the same rules for kinds and values. Every body runs inside guardedCall, which clears the last
 * error first.
 */
#include "ext/coordinates_call.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "ext/guarded_call.h"
#include "geo/coordinate_store.h"
#include "geo/coordinates_file.h"
#include "platform/file_names.h"
#include "viapath_ext.h"

namespace viapath::ext {
namespace {

// The store takes the interface's kind values as they are.
static_assert(VIAPATH_COORDS_PLANAR == static_cast<int>(CoordKind::kPlanar));
static_assert(VIAPATH_COORDS_LONLAT == static_cast<int>(CoordKind::kLonLat));

// Two causes share VIAPATH_E_NO_COORDS; nearestNode tells them apart by its message. The switch
// has no default, so a compiler that warns about unhandled enumerators can point out a new status.
int statusOf(GeoStatus status) {
    switch (status) {
        case GeoStatus::kOk:
            return VIAPATH_OK;
        case GeoStatus::kBadArgument:
            return VIAPATH_E_ARGUMENT;
        case GeoStatus::kNoNode:
            return VIAPATH_E_NO_NODE;
        case GeoStatus::kNoCoordinates:
        case GeoStatus::kNoNetworkNode:
            return VIAPATH_E_NO_COORDS;
        case GeoStatus::kBadFormat:
            return VIAPATH_E_FORMAT;
        case GeoStatus::kCannotRead:
            return VIAPATH_E_IO;
    }
    return VIAPATH_E_ARGUMENT;  // not reached: every status is named above
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Words the store's refusal of an argument and passes any other status on through statusOf, so kOk
// comes out as VIAPATH_OK.
int badCoordinates(GeoStatus status) {
    if (status == GeoStatus::kBadArgument)
        setLastError("a bad kind, a coordinate that is not finite or a latitude outside [-90, 90]");
    return statusOf(status);
}

}  // namespace

int setCoordinates(CoordinateStore& store, const std::int32_t* nodes, const double* x,
                   const double* y, std::int32_t count, int kind) noexcept {
    return guardedCall([&] {
        // Must come before the cast to size_t, where -1 would turn into the largest possible
        // count.
        if (count < 0) return fail(VIAPATH_E_ARGUMENT, "negative count %d", count);
        return badCoordinates(store.set(nodes, x, y, static_cast<std::size_t>(count), kind));
    });
}

int loadCoordinates(CoordinateStore& store, const char* path) noexcept {
    return guardedCall([&] {
        if (path == nullptr) return fail(VIAPATH_E_ARGUMENT, "no file name");
        CoordinatesFile file;
        // Cleared so that a failed open cannot report an errno left over from earlier work.
        errno = 0;
        // The extended interface's names are UTF-8 (any name Windows keeps).
        const std::unique_ptr<std::FILE, FileCloser> in(
            openNamedFile(path, "rb", NameEncoding::kUtf8));
        const CoordinatesFileResult read =
            in ? readCoordinatesFile(in.get(), file)
               : CoordinatesFileResult{GeoStatus::kCannotRead, errno, nullptr};
        // A system error of 0 means that no errno explains the failure, and a plain phrase takes
        // its place.
        if (read.status == GeoStatus::kCannotRead)
            return fail(VIAPATH_E_IO, "cannot read %s: %s", path,
                        read.systemError ? std::strerror(read.systemError) : "read failed");
        if (read.status != GeoStatus::kOk)
            return fail(statusOf(read.status), "%s is not a coordinates file: %s", path,
                        read.reason);
        // The file is read completely into memory before this point, so an unreadable or malformed
        // one never reaches the store.
        return badCoordinates(store.set(file.nodes.data(), file.x.data(), file.y.data(),
                                        file.nodes.size(), file.kind));
    });
}

int nodeCoordinates(const CoordinateStore& store, std::int32_t node, double* x, double* y) noexcept {
    return guardedCall([&] {
        if (x == nullptr || y == nullptr) return fail(VIAPATH_E_ARGUMENT, "no place for the result");
        // The store fills locals, and the host's variables are written only after success; on
        // failure they keep their values.
        double cx = 0, cy = 0;
        if (store.get(node, cx, cy) != GeoStatus::kOk)
            return fail(VIAPATH_E_NO_NODE, "node %d has no coordinates", node);
        *x = cx;
        *y = cy;
        return VIAPATH_OK;
    });
}

int nearestNode(CoordinateStore& store, double x, double y, std::int32_t* node,
                double* distance) noexcept {
    return guardedCall([&] {
        if (node == nullptr) return fail(VIAPATH_E_ARGUMENT, "no place for the node");
        std::int32_t found = 0;
        double d = 0;
        // The result goes to locals first here too, so the three failures below leave node and
        // distance untouched.
        const GeoStatus status = store.nearest(x, y, found, d);
        if (status == GeoStatus::kNoCoordinates)
            return fail(VIAPATH_E_NO_COORDS, "no node has coordinates");
        if (status == GeoStatus::kNoNetworkNode)
            return fail(VIAPATH_E_NO_COORDS, "no node of the network has coordinates");
        if (status != GeoStatus::kOk)
            return fail(statusOf(status), "not a point of the coordinates' kind");
        *node = found;
        // The distance is optional, unlike the node.
        if (distance) *distance = d;
        return VIAPATH_OK;
    });
}

}  // namespace viapath::ext
