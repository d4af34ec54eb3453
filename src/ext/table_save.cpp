#include "ext/table_save.h"

#include <cstring>

#include "engine/engine.h"
#include "ext/callback_export_view.h"
#include "ext/guarded_call.h"
#include "files/table_export.h"

namespace viapath::ext {

int saveTable(Engine& engine, const char* path, int mode, int threads,
              viapath_progress_fn progress, void* user) noexcept {
    return guardedCall([&] {
        if (path == nullptr) return fail(VIAPATH_E_ARGUMENT, "no file name");
        if (mode != 0 && mode != 1) return fail(VIAPATH_E_ARGUMENT, "mode %d is neither 0 nor 1", mode);
        if (threads < 0) return fail(VIAPATH_E_ARGUMENT, "negative thread count %d", threads);
        ExportOptions options;
        options.threads = static_cast<unsigned>(threads);  // 0: the default count
        CallbackExportView view(progress, user);
        if (saveStpFileWithView(engine.network(), engine.forwardResults(), path, mode, view, options))
            return VIAPATH_OK;
        if (view.failed()) {
            const char* reason = view.error() != 0 ? std::strerror(view.error()) : "write failed";
            return fail(VIAPATH_E_IO, "cannot %s %s: %s", view.failedCreating() ? "create" : "write",
                        path, reason);
        }
        if (view.cancelled()) return fail(VIAPATH_E_CANCELLED, "cancelled by the progress callback");
        return fail(VIAPATH_E_MEMORY, "out of memory");
    });
}

}  // namespace viapath::ext
