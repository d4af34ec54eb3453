// A 64-bit fingerprint of a network's links as a hierarchy sees them: the
// node ids in creation order and every node's list (link id, target, the
// stored length's bits), so that a hierarchy file is only ever used with the
// network it was built for. The same on every platform and in every process.
#pragma once

#include <cstdint>

#include "network/network.h"

namespace viapath {

std::uint64_t networkFingerprint(const Network& network);

}  // namespace viapath
