// The DLL's entry routine. The run time has built the Engine before the
// loader gets here. The search keeps no fixed queue ends that would need
// preparing, so thread attach and detach change nothing: a thread that starts
// while a search runs cannot disturb it.
#include <windows.h>

#include "platform/win32/module_handle.h"
#include "platform/win32/tls_slots.h"

namespace viapath::win32 {
namespace {
HINSTANCE savedModule = nullptr;
}
HINSTANCE moduleHandle() { return savedModule; }
}  // namespace viapath::win32

extern "C" BOOL WINAPI DllEntryPoint(HINSTANCE module, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH) viapath::win32::savedModule = module;
    // reserved is null for FreeLibrary (and a failed load), not at process exit:
    // the process lives on and a later load must find its slots free.
    if (reason == DLL_PROCESS_DETACH && reserved == nullptr) viapath::win32::releaseTlsSlots();
    return TRUE;
}

// The mingw-w64 start-up code calls DllMain once the run time is initialised.
extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
    return DllEntryPoint(module, reason, reserved);
}
