/*
 * Shows a box with no owner window, so none is disabled meanwhile.
 */
#include "platform/notice.h"

#include <windows.h>

namespace viapath {
void showNoSuchFileNotice() noexcept { MessageBoxA(nullptr, "No such file!", "Error", MB_OK); }
}  // namespace viapath
