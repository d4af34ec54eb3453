#include "engine/nine_calls.h"

#include "engine/network_access.h"
#include "engine/network_handle.h"
#include "files/table_export.h"

namespace viapath::nine {
namespace {

// Runs `call` with the network used as `access` says, giving `failure` when
// the network is busy or for anything the call throws; a bool result becomes
// the exports' one-byte boolean.
template <class Result, class Call>
Result guarded(viapath_network& net, Access access, Result failure, Call call) noexcept {
    const NetworkAccess using_(net, access);
    if (!using_.granted()) return failure;
    try {
        return static_cast<Result>(call());
    } catch (...) {
        return failure;
    }
}

// InsLink, made in loops of millions: the same refusals as any change, by a
// look at the network's uses instead of an entry (a read another thread
// starts meanwhile breaks the thread rules anyway).
template <class Call>
viapath_bool insertion(viapath_network& net, Call call) noexcept {
    if (usedByThisThread(&net) || net.use.inUse()) return kFalse;
    try {
        return static_cast<viapath_bool>(call());
    } catch (...) {
        return kFalse;
    }
}

// The same for a read of a few words with no callback: refused only from a
// callback of a call on the same network, at the cost of one load otherwise.
template <class Result, class Call>
Result glanced(viapath_network& net, Result failure, Call call) noexcept {
    if (usedByThisThread(&net)) return failure;
    try {
        return static_cast<Result>(call());
    } catch (...) {
        return failure;
    }
}

}  // namespace

viapath_bool insLink(viapath_network& net, int linkId, int nodeA, int nodeB, double length,
                     int direction) noexcept {
    return insertion(net,
                     [&] { return net.engine.insLink(linkId, nodeA, nodeB, length, direction); });
}

viapath_bool stp(viapath_network& net, int sourceNode) noexcept {
    return guarded(net, Access::kSearch, kFalse, [&] {
        const SearchFormGuard laidOut(net, false);
        return net.engine.stp(sourceNode);
    });
}

viapath_bool stps(viapath_network& net, int nodeA, int nodeB) noexcept {
    return guarded(net, Access::kSearch, kFalse, [&] {
        const SearchFormGuard laidOut(net, true);
        return net.engine.stps(nodeA, nodeB);
    });
}

int pi(viapath_network& net, int nodeId, int mode) noexcept {
    return glanced(net, kPiFailure, [&] { return net.engine.pi(nodeId, mode); });
}

double pv(viapath_network& net, int nodeId, int mode) noexcept {
    return glanced(net, kPvFailure, [&] { return net.engine.pv(nodeId, mode); });
}

int linkId(viapath_network& net, int nodeA, int nodeB, int direction) noexcept {
    return glanced(net, kLinkIdFailure, [&] { return net.engine.linkId(nodeA, nodeB, direction); });
}

int posToId(viapath_network& net, double x, double y) noexcept {
    return guarded(net, Access::kSearch, kPosToIdFailure, [&] { return net.engine.posToId(x, y); });
}

viapath_bool readTopoFile(viapath_network& net, const char* path) noexcept {
    return guarded(net, Access::kChange, kFalse, [&] { return net.engine.readTopoFile(path); });
}

viapath_bool saveStpFile(viapath_network& net, const char* path, int mode) noexcept {
    return guarded(net, Access::kSearch, kFalse, [&] {
        const SearchFormGuard laidOut(net, false);
        Engine& engine = net.engine;
        return viapath::saveStpFile(engine.network(), engine.forwardResults(), path, mode);
    });
}

}  // namespace viapath::nine
