// The one message the library shows outside the progress dialog.
#pragma once

namespace viapath {
// "No such file!": a message box on Windows, a line on standard error
// elsewhere. Returns when the user has dismissed it.
void showNoSuchFileNotice() noexcept;
}  // namespace viapath
