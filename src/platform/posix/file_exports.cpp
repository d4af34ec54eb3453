// ReadTopoFile and SaveStpFile as Linux and other POSIX hosts see them.
#include "engine/engine.h"
#include "files/table_export.h"
#include "files/topology_reader.h"
#include "platform/notice.h"
#include "platform/posix/headless_view.h"

namespace viapath {

bool readTopologyFile(Engine& engine, const char* path) noexcept {
    const TopologyLoad result = loadTopologyFile(engine, path);
    if (result == TopologyLoad::kCannotOpen) showNoSuchFileNotice();
    return result == TopologyLoad::kLoaded;
}

bool saveStpFile(Engine& engine, const char* path, int mode) noexcept {
    posix::HeadlessExportView view;
    return saveStpFileWithView(engine, path, mode, view);
}

}  // namespace viapath
