// The nine exported functions, each one line over the one process-wide
// Engine, all through one guard: whatever goes wrong inside becomes the
// function's reserved failure value, never an exception across the C
// boundary. The Engine is a static object, so the run time builds it when the
// library is loaded and destroys it with everything it holds when the library
// is unloaded; a reload starts from an empty network and registry.
#include "viapath.h"

#include "engine/engine.h"
#include "engine/process_engine.h"
#include "engine/search_room.h"
#include "files/table_export.h"
#include "files/topology_reader.h"

namespace viapath {
namespace {

Engine theEngine;

// Runs `call`, giving `failure` for anything it throws; a bool result
// becomes the exports' one-byte boolean.
template <class Result, class Call>
Result guarded(Result failure, Call call) noexcept {
    try {
        return static_cast<Result>(call());
    } catch (...) {
        return failure;
    }
}

constexpr viapath_bool kFalse = 0;

}  // namespace

Engine& processEngine() { return theEngine; }

}  // namespace viapath

using viapath::guarded;
using viapath::kFalse;
using viapath::theEngine;

extern "C" {

VIAPATH_API viapath_bool VIAPATH_CALL InsLink(int linkId, int nodeA, int nodeB, double length,
                                              int direction) {
    return guarded(kFalse, [&] { return theEngine.insLink(linkId, nodeA, nodeB, length, direction); });
}

VIAPATH_API viapath_bool VIAPATH_CALL stp(int sourceNode) {
    return guarded(kFalse, [&] { return theEngine.stp(sourceNode); });
}

VIAPATH_API viapath_bool VIAPATH_CALL stps(int nodeA, int nodeB) {
    return guarded(kFalse, [&] { return theEngine.stps(nodeA, nodeB); });
}

VIAPATH_API int VIAPATH_CALL pi(int nodeId, int mode) {
    return guarded(-2, [&] { return theEngine.pi(nodeId, mode); });
}

VIAPATH_API double VIAPATH_CALL pv(int nodeId, int mode) {
    return guarded(-1.0, [&] { return theEngine.pv(nodeId, mode); });
}

VIAPATH_API int VIAPATH_CALL LinkID(int nodeA, int nodeB, int direction) {
    return guarded(-1, [&] { return theEngine.linkId(nodeA, nodeB, direction); });
}

VIAPATH_API int VIAPATH_CALL PosToID(double x, double y) {
    return guarded(-1, [&] { return theEngine.posToId(x, y); });
}

VIAPATH_API viapath_bool VIAPATH_CALL ReadTopoFile(const char* path) {
    return guarded(kFalse, [&] {
        viapath::SearchRoom room(theEngine);
        return viapath::readTopologyFile(theEngine.network(), path, &room);
    });
}

VIAPATH_API viapath_bool VIAPATH_CALL SaveStpFile(const char* path, int mode) {
    return guarded(kFalse, [&] {
        return viapath::saveStpFile(theEngine.network(), theEngine.forwardResults(), path, mode);
    });
}

}  // extern "C"
