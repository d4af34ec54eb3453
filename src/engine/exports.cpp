// The nine exported functions: thin wrappers over the one process-wide
// Engine. The Engine is a static object, so the run time builds it when the
// library is loaded and destroys it with everything it holds when the library
// is unloaded; a reload starts from an empty network and registry.
#include "viapath.h"

#include "engine/engine.h"
#include "engine/process_engine.h"
#include "files/topology_reader.h"
#include "files/table_export.h"

namespace viapath {
namespace {
Engine theEngine;
}
Engine& processEngine() { return theEngine; }
}  // namespace viapath

using viapath::theEngine;

extern "C" {

VIAPATH_API viapath_bool VIAPATH_CALL InsLink(int linkId, int nodeA, int nodeB, double length,
                                              int direction) {
    return theEngine.insLink(linkId, nodeA, nodeB, length, direction) ? 1 : 0;
}

VIAPATH_API viapath_bool VIAPATH_CALL stp(int sourceNode) {
    return theEngine.stp(sourceNode) ? 1 : 0;
}

VIAPATH_API viapath_bool VIAPATH_CALL stps(int nodeA, int nodeB) {
    return theEngine.stps(nodeA, nodeB) ? 1 : 0;
}

VIAPATH_API int VIAPATH_CALL pi(int nodeId, int mode) { return theEngine.pi(nodeId, mode); }

VIAPATH_API double VIAPATH_CALL pv(int nodeId, int mode) { return theEngine.pv(nodeId, mode); }

VIAPATH_API int VIAPATH_CALL LinkID(int nodeA, int nodeB, int direction) {
    return theEngine.linkId(nodeA, nodeB, direction);
}

VIAPATH_API int VIAPATH_CALL PosToID(double x, double y) { return theEngine.posToId(x, y); }

VIAPATH_API viapath_bool VIAPATH_CALL ReadTopoFile(const char* path) {
    return viapath::readTopologyFile(theEngine, path) ? 1 : 0;
}

VIAPATH_API viapath_bool VIAPATH_CALL SaveStpFile(const char* path, int mode) {
    return viapath::saveStpFile(theEngine, path, mode) ? 1 : 0;
}

}  // extern "C"
