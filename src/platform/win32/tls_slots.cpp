// The threads run time's calls of TlsAlloc come here: this file defines the
// import pointer they read, so the linker takes it instead of kernel32's. The
// slots are recorded, and freed when the DLL is unloaded.
#include "platform/win32/tls_slots.h"

#include <windows.h>

namespace {
using TlsAllocFn = DWORD(WINAPI *)();

// Room for every slot a load takes (the run time takes one).
constexpr LONG kMaxSlots = 16;
DWORD recorded[kMaxSlots];
volatile LONG recordedCount = 0;

// Every reference to the import in the DLL reads the pointer below, ours
// as well: the real TlsAlloc is found by name.
TlsAllocFn realTlsAlloc() {
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    return kernel ? reinterpret_cast<TlsAllocFn>(
                        reinterpret_cast<void (*)()>(GetProcAddress(kernel, "TlsAlloc")))
                  : nullptr;
}

DWORD WINAPI recordingTlsAlloc() {
    TlsAllocFn real = realTlsAlloc();
    if (!real) return TLS_OUT_OF_INDEXES;
    DWORD slot = real();
    if (slot == TLS_OUT_OF_INDEXES) return slot;
    LONG at = InterlockedIncrement(&recordedCount) - 1;
    if (at < kMaxSlots) recorded[at] = slot;  // more would stay taken, as without this
    return slot;
}
}  // namespace

// The import pointer, under the import's own name (with the stdcall
// decoration on i386).
#if defined(__i386__)
#define VIAPATH_TLS_ALLOC_IMPORT "__imp__TlsAlloc@0"
#else
#define VIAPATH_TLS_ALLOC_IMPORT "__imp_TlsAlloc"
#endif
extern "C" {
extern TlsAllocFn viapathTlsAllocImport __asm__(VIAPATH_TLS_ALLOC_IMPORT);
TlsAllocFn viapathTlsAllocImport = recordingTlsAlloc;
}

namespace viapath::win32 {
void releaseTlsSlots() {
    LONG count = InterlockedExchange(&recordedCount, 0);
    if (count > kMaxSlots) count = kMaxSlots;
    for (LONG i = 0; i < count; ++i) TlsFree(recorded[i]);
}
}  // namespace viapath::win32
