#include "engine/network_handle.h"

namespace viapath {
namespace {

// A static object, so that the run time builds it when the library is
// loaded and destroys it when it is unloaded: a reload starts empty.
viapath_network theDefaultNetwork;

}  // namespace

viapath_network& defaultNetwork() noexcept { return theDefaultNetwork; }

}  // namespace viapath
