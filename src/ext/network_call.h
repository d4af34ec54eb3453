// The first step of every viapath_net_* call: the last error cleared, the
// handle checked and the network taken for the call's use of it (busy: the
// call is refused), then the call's body on the network.
#pragma once

#include "engine/network_access.h"
#include "engine/network_handle.h"
#include "ext/guarded_call.h"

namespace viapath::ext {

template <class Body>
int onNetwork(viapath_network* net, Access access, Body body) noexcept {
    clearLastError();
    if (net == nullptr) return fail(VIAPATH_E_ARGUMENT, "no network (a null handle)");
    const NetworkAccess using_(*net, access);
    if (!using_.granted())
        return fail(VIAPATH_E_BUSY,
                    "the network is busy: a call on it is in progress (a callback calling back "
                    "into its own call's network, or a change while another thread uses it)");
    return body(*net);
}

// The same for a call that only reads the network (a query).
template <class Body>
int onNetwork(viapath_network* net, Body body) noexcept {
    return onNetwork(net, Access::kRead, body);
}

}  // namespace viapath::ext
