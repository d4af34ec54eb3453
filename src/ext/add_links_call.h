// viapath_network_add_links: the host's arrays checked and stored in one
// bulk insertion, or refused whole.
#pragma once

#include <cstdint>

namespace viapath {
class Engine;
}

namespace viapath::ext {

int addLinks(Engine& engine, const std::int32_t* linkIds, const std::int32_t* tails,
             const std::int32_t* heads, const double* lengths, const std::int32_t* directions,
             std::int32_t count) noexcept;

}  // namespace viapath::ext
