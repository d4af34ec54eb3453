// How a call uses a network, taken for the length of the call: the rules of
// the thread contract in viapath_ext.h, enforced where they can be checked.
//
//   kRead        the links and coordinates as they are (matrix, has_node,
//                snapping): any number at once, on any threads;
//   kChange      adds links, loads, sets coordinates: nothing else at once;
//   kSearch      reads the links and replaces the last search's results
//                (stp, stps, PosToID's registry, the table export);
//   kReadResults reads the links and the last search's results (the
//                link a route travels);
//   kGlance      a read of a few words with no callback (has_node, a
//                node's coordinates; pi, pv and LinkID check the same way
//                in engine/nine_calls.cpp): refused only from a
//                callback of a call on the same network, and seen by no
//                other thread, since these calls cost a few nanoseconds and
//                hosts make millions of them.
//
// Not granted (VIAPATH_E_BUSY, the nine their failure value) when the
// calling thread is already inside a call on the same network (a callback
// calling back), or when another thread's call holds what this one needs.
#pragma once

#include <mutex>

#include "engine/network_use.h"

struct viapath_network;

namespace viapath {

enum class Access { kRead, kChange, kSearch, kReadResults, kGlance };

class NetworkAccess {
public:
    NetworkAccess(viapath_network& net, Access access) noexcept;
    bool granted() const noexcept {
        if (glance_) return glanceGranted_;
        return network_.entered() && (!withResults_ || results_.entered());
    }

private:
    bool glance_;
    bool glanceGranted_;
    bool withResults_;
    UseScope network_;
    UseScope results_;
};

// Lays out what a search reads (the forward graph's search form, the
// reverse one's too when asked) before readers on several threads read it:
// a search form is otherwise laid out by the first search after a change,
// which would write while the others read. When there is no memory for it,
// the guard keeps the lock for its lifetime, so the searches of this call
// (on the lists, or laying out what they can) run alone.
class SearchFormGuard {
public:
    SearchFormGuard(viapath_network& net, bool reverseToo) noexcept;

private:
    std::unique_lock<std::mutex> lock_;
};

// The same for the snapping index of the network's coordinates.
class SnapIndexGuard {
public:
    explicit SnapIndexGuard(viapath_network& net) noexcept;

private:
    std::unique_lock<std::mutex> lock_;
};

}  // namespace viapath
