/*
 * Grants or refuses a call's use of a network, and builds shared structures before several threads
 * read them. An access enters the network's count first and the results' count second. The guards
 * build under the layout lock and release it once the build has succeeded; after a failure they
 * hold it until they are destroyed.
 */
#include "engine/network_access.h"

#include "engine/network_handle.h"

namespace viapath {
namespace {

// A search only reads the links, so it can run beside plain readers; two searches collide on the
// results instead.
Use networkUse(Access access) { return access == Access::kChange ? Use::kChange : Use::kRead; }
Use resultsUse(Access access) { return access == Access::kSearch ? Use::kChange : Use::kRead; }
bool usesResults(Access access) {
    return access == Access::kSearch || access == Access::kReadResults;
}

}  // namespace

// The results are named by their own address: under &net, the second scope would find this thread
// already using that owner and refuse.
NetworkAccess::NetworkAccess(viapath_network& net, Access access) noexcept
    : glance_(access == Access::kGlance),
      glanceGranted_(glance_ && !usedByThisThread(&net)),
      withResults_(usesResults(access)),
      network_(&net, net.use, networkUse(access), !glance_),
      results_(&net.results, net.results, resultsUse(access), withResults_ && network_.entered()) {}

SearchFormGuard::SearchFormGuard(viapath_network& net, bool reverseToo) noexcept
    : lock_(net.layout) {
    try {
        Network& network = net.engine.network();
        network.forward().searchForm();
        if (reverseToo) network.reverse().searchForm();
        lock_.unlock();
    } catch (...) {
        // Out of memory: the lock stays taken.
    }
}

SnapIndexGuard::SnapIndexGuard(viapath_network& net) noexcept : lock_(net.layout) {
    try {
        const NodeIds& nodes = net.engine.network().nodes();
        // Before any link, coordinates alone are the answers.
        CoordinateStore::Membership inNetwork;
        if (nodes.size() > 0) inNetwork = [&](std::int32_t id) { return nodes.find(id) != kNoNode; };
        net.coordinates.prepareIndex(inNetwork, generationOf(net));
        lock_.unlock();
    } catch (...) {
    }
}

}  // namespace viapath
