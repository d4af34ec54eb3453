/*
 * Gives thread 0 the default network and any other thread a copy loaded on demand, kept in its
 * slot until the destructor frees it.
 */
#include "queries/network_copies.h"

#include <utility>

#include "app/cli.h"

namespace tool {

NetworkCopies::NetworkCopies(std::string path, unsigned threads)
    : path_(std::move(path)), copies_(threads, nullptr) {}

NetworkCopies::~NetworkCopies() {
    for (viapath_network* n : copies_) viapath_network_destroy(n);
}

viapath_network* NetworkCopies::of(unsigned worker) {
    if (worker == 0) return viapath_default_network();
    // A reference into the vector, so the assignment below fills the slot; a worker number past
    // the slots throws std::out_of_range.
    viapath_network*& copy = copies_.at(worker);
    if (copy != nullptr) return copy;
    viapath_network* made = viapath_network_create();
    viapath_topology_report report{};
    report.size = sizeof report;
    if (made == nullptr || viapath_net_read_topology(made, path_.c_str(), &report) != VIAPATH_OK) {
        // Taken before the destroy call, so the message cannot depend on what that call does to
        // the last error.
        const std::string why = made == nullptr ? "out of memory" : viapath_last_error();
        viapath_network_destroy(made);
        fail(kFailed, "cannot load a copy of " + path_ + " for search thread " +
                          std::to_string(worker + 1) + " (" + why + "); try fewer --threads");
    }
    copy = made;
    return copy;
}

}  // namespace tool
