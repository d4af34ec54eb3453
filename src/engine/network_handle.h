// What a viapath_network* of the extended interface points to: one Engine
// (the network, the results of its last searches, its position registry)
// and the coordinates of its nodes. The nine functions and the handle-less
// extended calls use the default one, which lives as long as the library.
//
// Other modules of the library reach a handle's network and its change
// counter through the accessors below.
#pragma once

#include <cstdint>

#include "engine/engine.h"
#include "geo/coordinate_store.h"

struct viapath_network {
    viapath::Engine engine;
    viapath::CoordinateStore coordinates;
};

namespace viapath {

// The network of the nine functions: built when the library is loaded,
// destroyed with everything it holds when it is unloaded.
viapath_network& defaultNetwork() noexcept;

inline Network& networkOf(viapath_network& net) noexcept { return net.engine.network(); }
inline const Network& networkOf(const viapath_network& net) noexcept {
    return net.engine.network();
}

// Moves on with every insertion and every load that stores links: equal
// values mean an unchanged network.
inline std::uint64_t generationOf(const viapath_network& net) noexcept {
    return net.engine.generation();
}

}  // namespace viapath
