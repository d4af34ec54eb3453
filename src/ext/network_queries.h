// The extended calls' questions to the engine's network, in one place: the
// only code of the extension that knows where the network and the forward
// graph's results live.
#pragma once

#include <cstdint>

namespace viapath {
class Engine;
}

namespace viapath::ext {

bool hasNode(const Engine& engine, std::int32_t node) noexcept;
// viapath_tree_link's answer.
std::int32_t treeLink(const Engine& engine, std::int32_t node) noexcept;

}  // namespace viapath::ext
