// viapath_matrix_rows and viapath_matrix: the host's arguments checked, node
// ids resolved, rows handed to the host's callback or copied into its array.
#pragma once

#include <cstdint>

#include "viapath_ext.h"

namespace viapath {
class Engine;
}

namespace viapath::ext {

int matrixRows(Engine& engine, const std::int32_t* sources, std::int32_t sourceCount,
               const std::int32_t* targets, std::int32_t targetCount, int threads,
               viapath_row_fn onRow, void* user) noexcept;

int matrixInto(Engine& engine, const std::int32_t* sources, std::int32_t sourceCount,
               const std::int32_t* targets, std::int32_t targetCount, int threads,
               float* out) noexcept;

}  // namespace viapath::ext
