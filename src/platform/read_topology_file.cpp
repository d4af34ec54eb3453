// ReadTopoFile as every host sees it: the loader's outcome, with the
// platform's notice when the file cannot be opened.
#include "engine/engine.h"
#include "files/topology_reader.h"
#include "platform/notice.h"

namespace viapath {

bool readTopologyFile(Engine& engine, const char* path) noexcept {
    const TopologyLoad result = loadTopologyFile(engine, path);
    if (result == TopologyLoad::kCannotOpen) showNoSuchFileNotice();
    return result == TopologyLoad::kLoaded;
}

}  // namespace viapath
