#include "ext/coordinates_call.h"

#include <cstring>

#include "ext/guarded_call.h"
#include "geo/coordinate_store.h"
#include "geo/coordinates_file.h"

namespace viapath::ext {
namespace {

int badCoordinates(int status) {
    if (status == VIAPATH_E_ARGUMENT)
        setLastError("a bad kind, a coordinate that is not finite or a latitude outside [-90, 90]");
    return status;
}

}  // namespace

int setCoordinates(CoordinateStore& store, const std::int32_t* nodes, const double* x,
                   const double* y, std::int32_t count, int kind) noexcept {
    return guardedCall([&] {
        if (count < 0) return fail(VIAPATH_E_ARGUMENT, "negative count %d", count);
        return badCoordinates(store.set(nodes, x, y, static_cast<std::size_t>(count), kind));
    });
}

int loadCoordinates(CoordinateStore& store, const char* path) noexcept {
    return guardedCall([&] {
        if (path == nullptr) return fail(VIAPATH_E_ARGUMENT, "no file name");
        CoordinatesFile file;
        const CoordinatesFileResult read = readCoordinatesFile(path, file);
        if (read.status == VIAPATH_E_IO)
            return fail(VIAPATH_E_IO, "cannot read %s: %s", path,
                        read.systemError ? std::strerror(read.systemError) : "read failed");
        if (read.status != VIAPATH_OK)
            return fail(read.status, "%s is not a coordinates file: %s", path, read.reason);
        return badCoordinates(store.set(file.nodes.data(), file.x.data(), file.y.data(),
                                        file.nodes.size(), file.kind));
    });
}

int nodeCoordinates(const CoordinateStore& store, std::int32_t node, double* x, double* y) noexcept {
    return guardedCall([&] {
        if (x == nullptr || y == nullptr) return fail(VIAPATH_E_ARGUMENT, "no place for the result");
        double cx = 0, cy = 0;
        if (store.get(node, cx, cy) != VIAPATH_OK)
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
        const int status = store.nearest(x, y, found, d);
        if (status == VIAPATH_E_NO_COORDS) return fail(status, "no node has coordinates");
        if (status != VIAPATH_OK) return fail(status, "not a point of the coordinates' kind");
        *node = found;
        if (distance) *distance = d;
        return VIAPATH_OK;
    });
}

}  // namespace viapath::ext
