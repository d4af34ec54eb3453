// The coordinate calls of viapath_ext.h over one CoordinateStore: arguments
// checked, failures given their reasons.
#pragma once

#include <cstdint>

namespace viapath {
class CoordinateStore;
}

namespace viapath::ext {

int setCoordinates(CoordinateStore& store, const std::int32_t* nodes, const double* x,
                   const double* y, std::int32_t count, int kind) noexcept;
int loadCoordinates(CoordinateStore& store, const char* path) noexcept;
int nodeCoordinates(const CoordinateStore& store, std::int32_t node, double* x, double* y) noexcept;
int nearestNode(CoordinateStore& store, double x, double y, std::int32_t* node,
                double* distance) noexcept;

}  // namespace viapath::ext
