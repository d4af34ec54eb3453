/*
 * Reduces a topology load to true or false, with a notice only when the file could not be opened.
 */
#include "files/topology_reader.h"
#include "platform/notice.h"

namespace viapath {

bool readTopologyFile(Network& network, const char* path, LoadRoom* room) noexcept {
    const TopologyLoad result = loadTopologyFile(network, path, nullptr, room);
    if (result == TopologyLoad::kCannotOpen) showNoSuchFileNotice();
    return result == TopologyLoad::kLoaded;
}

}  // namespace viapath
