// SaveStpFile as the DLL's hosts see them.
#include "engine/engine.h"
#include "files/table_export.h"
#include "platform/win32/progress_dialog.h"

namespace viapath {

bool saveStpFile(Engine& engine, const char* path, int mode) noexcept {
    win32::ProgressDialogView view;
    return saveStpFileWithView(engine, path, mode, view);
}

}  // namespace viapath
