// viapath_save_table: the table export's own bytes, its progress handed to a
// host callback on the calling thread instead of a dialog.
#pragma once

#include "viapath_ext.h"

namespace viapath {
class Engine;
}

namespace viapath::ext {

// A status of viapath_ext.h; the reason of a failure in the last error.
int saveTable(Engine& engine, const char* path, int mode, int threads,
              viapath_progress_fn progress, void* user) noexcept;

}  // namespace viapath::ext
