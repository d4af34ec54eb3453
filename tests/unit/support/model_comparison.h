// Comparisons of viapath::Engine with the reference model. Each returns an
// empty string when both agree, or a description of the first difference, so
// that hot loops need no assertion machinery and a failure says what differs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "unit/support/reference_model.h"

namespace viapath {
namespace reference {

// True when both doubles have the same bits (NaN-safe, -0.0 != 0.0).
bool sameBits(double a, double b);

// Every node id of the model's network, ascending.
std::vector<std::int32_t> modelNodeIds(const reference::Engine& model);

// pi and pv for every id in `ids` with modes -2..2, and the whole via list:
// pi(0, k) and pv(0, k) for k = -1..count+1.
std::string compareAnswers(const viapath::Engine& engine, const reference::Engine& model,
                           const std::vector<std::int32_t>& ids);

// LinkID for every ordered pair of `ids`, directions -1, 0, 1, 2.
std::string compareLinkIds(const viapath::Engine& engine, const reference::Engine& model,
                           const std::vector<std::int32_t>& ids);

// The stored network itself: the same node ids, and in both graphs every
// node's entries (link id, target, length bits) in the same order.
std::string compareNetworks(const viapath::Engine& engine, const reference::Engine& model);

}  // namespace reference
}  // namespace viapath
