// What a viapath_network* of the extended interface points to: one Engine
// (the network, the results of its last searches, its position registry)
// and the coordinates of its nodes. The nine functions and the handle-less
// extended calls use the default one, which lives as long as the library.
//
// Other modules of the library reach a handle's network and its change
// counter through the accessors below. A call of theirs on a handle takes a
// viapath::NetworkAccess (engine/network_access.h) for its length, kRead for
// one that only reads the network, and a SearchFormGuard before it reads the
// search form from several threads: then the thread rules of viapath_ext.h
// hold for it too.
#pragma once

#include <cstdint>
#include <mutex>

#include "engine/engine.h"
#include "engine/network_use.h"
#include "geo/coordinate_store.h"
#include "paths/bounded_search.h"

struct viapath_network {
    viapath::Engine engine;
    viapath::CoordinateStore coordinates;
    viapath::UseCount use;      // the links and the coordinates
    viapath::UseCount results;  // the last search's results, the via list, the positions
    std::mutex layout;          // lays out what readers on several threads read
    // viapath_net_within's scratch, kept for the next call; a call that
    // finds it in use (by another thread's) makes one of its own.
    std::mutex withinLock;
    viapath::BoundedSearch withinScratch;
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
