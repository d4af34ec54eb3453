// ReadTopoFile and SaveStpFile as the DLL's hosts see them.
#include "engine/engine.h"
#include "files/table_export.h"
#include "files/topology_reader.h"
#include "platform/notice.h"
#include "platform/win32/progress_dialog.h"

namespace viapath {

bool readTopologyFile(Engine& engine, const char* path) noexcept {
    const TopologyLoad result = loadTopologyFile(engine, path);
    if (result == TopologyLoad::kCannotOpen) showNoSuchFileNotice();
    return result == TopologyLoad::kLoaded;
}

bool saveStpFile(Engine& engine, const char* path, int mode) noexcept {
    win32::ProgressDialogView view;
    return saveStpFileWithView(engine, path, mode, view);
}

}  // namespace viapath
