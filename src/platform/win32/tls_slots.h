#pragma once

namespace viapath::win32 {
// Gives back the thread-local storage slots that the statically linked
// threads run time (winpthread) took while the DLL was loaded. That run time
// allocates a slot on its first use and never frees it, so every
// LoadLibrary/FreeLibrary cycle would lose one, and after about a thousand the
// process has none left. Called at the unload (not at process exit).
void releaseTlsSlots();
}  // namespace viapath::win32
