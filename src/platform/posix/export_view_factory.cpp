/*
 * Makes the view that needs no window system, owned by the caller.
 */
#include "platform/export_view_factory.h"

#include "platform/posix/headless_view.h"

namespace viapath {

std::unique_ptr<ExportView> makeExportView() { return std::make_unique<posix::HeadlessExportView>(); }

}  // namespace viapath
