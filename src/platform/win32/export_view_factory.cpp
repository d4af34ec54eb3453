/*
 * Makes the dialog view, owned by the caller and not yet shown.
 */
#include "platform/export_view_factory.h"

#include "platform/win32/progress_dialog.h"

namespace viapath {

std::unique_ptr<ExportView> makeExportView() { return std::make_unique<win32::ProgressDialogView>(); }

}  // namespace viapath
