// SaveStpFile as Linux and other POSIX hosts see them.
#include "engine/engine.h"
#include "files/table_export.h"
#include "platform/posix/headless_view.h"

namespace viapath {

bool saveStpFile(Engine& engine, const char* path, int mode) noexcept {
    posix::HeadlessExportView view;
    return saveStpFileWithView(engine, path, mode, view);
}

}  // namespace viapath
