// The platform's progress dialog for the table export. Windows only: where
// there is no window system the export shows nothing (files/table_export.h).
#pragma once

#include <memory>

namespace viapath {

class ExportView;

// Throws std::bad_alloc when the view cannot be made.
std::unique_ptr<ExportView> makeExportView();

}  // namespace viapath
