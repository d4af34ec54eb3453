/* Test host for the real viapath.dll under Wine (or Windows): loads it with
 * LoadLibraryA, resolves the nine exports and checks their results and their
 * binary interface. Usage: viapath_wine_host [path\to\viapath.dll]; without
 * an argument it loads the viapath.dll next to itself. Prints every failed
 * check; exits 1 when any failed. */
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include "abi_checks.h"
#include "behaviour_checks.h"
#include "checks.h"
#include "library.h"

/* A crash in the DLL ends the run with a message instead of a debugger. */
static LONG WINAPI reportCrash(EXCEPTION_POINTERS *e) {
    printf("FAIL [crash] exception 0x%08lx at %p\n", e->ExceptionRecord->ExceptionCode,
           e->ExceptionRecord->ExceptionAddress);
    printf("%d checks, %d failed before the crash\n", checksRun, checksFailed);
    ExitProcess(3);
    return EXCEPTION_EXECUTE_HANDLER;
}

static void useDllNextToExe(void) {
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(NULL, path, sizeof path);
    char *slash = n > 0 && n < sizeof path ? strrchr(path, '\\') : NULL;
    if (slash == NULL || (size_t)(slash + 1 - path) + sizeof "viapath.dll" > sizeof path) {
        setLibraryPath("viapath.dll"); /* the loader's search order finds it */
        return;
    }
    strcpy(slash + 1, "viapath.dll");
    setLibraryPath(path);
}

int main(int argc, char **argv) {
    setvbuf(stdout, NULL, _IONBF, 0);
    if (argc > 1)
        setLibraryPath(argv[1]);
    else
        useDllNextToExe();
    /* a missing DLL must fail the run, not pop up a dialog */
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX | SEM_NOGPFAULTERRORBOX);
    SetUnhandledExceptionFilter(reportCrash);
    printf("testing %s\n", libraryPath());

    runExportResolutionChecks();
    if (runCallingConventionProbe()) {
        runBehaviourChecks();
        runAbiChecks();
    } else {
        printf("FAIL [calling convention probe] not cdecl: the other checks are skipped\n");
        ++checksFailed;
    }

    printf("%d checks, %d failed\n", checksRun, checksFailed);
    return checksFailed == 0 ? 0 : 1;
}
