// The platform's own view of the table export: the progress dialog on
// Windows, elsewhere a view that shows nothing and accepts the finished
// table by itself.
#pragma once

#include <memory>

namespace viapath {

class ExportView;

// Throws std::bad_alloc when the view cannot be made.
std::unique_ptr<ExportView> makeExportView();

}  // namespace viapath
