// The first step of every viapath_net_* call: the handle checked, the last
// error cleared, then the call's body on the network.
#pragma once

#include "engine/network_handle.h"
#include "ext/guarded_call.h"

namespace viapath::ext {

template <class Body>
int onNetwork(viapath_network* net, Body body) noexcept {
    clearLastError();
    if (net == nullptr) return fail(VIAPATH_E_ARGUMENT, "no network (a null handle)");
    return body(*net);
}

}  // namespace viapath::ext
