/* Loads and unloads a viapath DLL many times, calling it on each load, and
 * fails when the process has fewer free thread-local storage slots afterwards:
 * an unload must give back everything its load took, or a long-running host
 * that loads the DLL again and again runs out of slots and aborts.
 *   usage: tls_reload DLL CYCLES */
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>

#include "viapath.h"

typedef viapath_bool(VIAPATH_CALL *InsLinkFn)(int, int, int, double, int);
typedef viapath_bool(VIAPATH_CALL *StpFn)(int);
typedef double(VIAPATH_CALL *PvFn)(int, int);

/* Free slots now: taken one by one until none is left, then given back. */
static int free_tls_slots(void) {
    static DWORD taken[4096];
    int count = 0;
    while (count < 4096) {
        DWORD slot = TlsAlloc();
        if (slot == TLS_OUT_OF_INDEXES) break;
        taken[count++] = slot;
    }
    for (int i = 0; i < count; ++i) TlsFree(taken[i]);
    return count;
}

/* One load: a small network, a search and a read, then the unload. */
static int cycle(const char *dll) {
    HMODULE module = LoadLibraryA(dll);
    if (!module) {
        printf("FAIL: LoadLibrary(%s): error %lu\n", dll, (unsigned long)GetLastError());
        return 0;
    }
    InsLinkFn insLink = (InsLinkFn)(void (*)(void))GetProcAddress(module, "InsLink");
    StpFn stp = (StpFn)(void (*)(void))GetProcAddress(module, "stp");
    PvFn pv = (PvFn)(void (*)(void))GetProcAddress(module, "pv");
    int ok = insLink && stp && pv && insLink(1, 1, 2, 1.5, 1) && insLink(2, 2, 3, 2.0, 0) &&
             stp(1) && pv(3, 1) == 3.5;
    if (!ok) printf("FAIL: %s does not route 1 -> 3 after a reload\n", dll);
    if (!FreeLibrary(module)) {
        printf("FAIL: FreeLibrary(%s): error %lu\n", dll, (unsigned long)GetLastError());
        ok = 0;
    }
    return ok;
}

int main(int argc, char **argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: tls_reload DLL CYCLES\n");
        return 2;
    }
    int cycles = atoi(argv[2]);
    /* The first cycle may take what stays for the process's life (the C run
     * time's own slots); the count is taken after it. */
    if (!cycle(argv[1])) return 1;
    int before = free_tls_slots();
    for (int i = 1; i < cycles; ++i) {
        if (!cycle(argv[1])) {
            printf("FAIL: at cycle %d, %d free slots\n", i + 1, free_tls_slots());
            return 1;
        }
    }
    int after = free_tls_slots();
    printf("%s: %d load cycles, free TLS slots %d before, %d after\n", argv[1], cycles, before,
           after);
    if (after != before) {
        printf("FAIL: %d TLS slots lost\n", before - after);
        return 1;
    }
    return 0;
}
