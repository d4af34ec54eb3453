#pragma once
#include <windows.h>

namespace viapath::win32 {
// The library's own module handle, saved at process attach; it finds the
// library's resources (the progress dialog).
HINSTANCE moduleHandle();
}  // namespace viapath::win32
