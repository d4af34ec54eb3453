/*
 * Loads the DLL named by setLibraryPath() and turns its exports into typed pointers that the
 * checks call. openLibrary() and closeLibrary() work as a pair: the module's reference count must
 * fall to zero between groups, or the next load would return the same mapping with its old
 * network. When a name is missing, openLibrary() therefore frees the module itself.
 */
#include "library.h"

#include <stdio.h>
#include <string.h>

#include "checks.h"

/* openLibrary() assigns p[0] to p[8] by these positions, so a reordered name would be called
   through the wrong signature. */
const char *const exportNames[EXPORT_COUNT] = {
    "InsLink", "stp", "stps", "pi", "pv", "LinkID", "PosToID", "ReadTopoFile", "SaveStpFile",
};

static char dllPath[MAX_PATH];

void setLibraryPath(const char *path) {
    strncpy(dllPath, path, sizeof dllPath - 1);
    /* strncpy() writes no terminator when the path fills the space it is given; a longer path is
       cut. */
    dllPath[sizeof dllPath - 1] = '\0';
}

const char *libraryPath(void) { return dllPath; }

static FARPROC byName(HMODULE module, const char *name) {
    FARPROC p = GetProcAddress(module, name);
    if (p == NULL) printf("  export %s not found by name (error %lu)\n", name, GetLastError());
    return p;
}

int openLibrary(Library *lib) {
    memset(lib, 0, sizeof *lib);
    lib->module = LoadLibraryA(dllPath);
    if (lib->module == NULL) {
        printf("  LoadLibraryA(\"%s\") failed (error %lu)\n", dllPath, GetLastError());
        CHECK(lib->module != NULL);
        return 0;
    }
    FARPROC p[EXPORT_COUNT];
    int all = 1;
    for (int k = 0; k < EXPORT_COUNT; ++k) {
        p[k] = byName(lib->module, exportNames[k]);
        /* No early exit: every missing name gets its own message before the load is given up. */
        all = all && p[k] != NULL;
    }
    CHECK(all);
    if (!all) {
        FreeLibrary(lib->module);
        lib->module = NULL;
        return 0;
    }
    lib->InsLink = (InsLinkFn)(void *)p[0];
    lib->stp = (StpFn)(void *)p[1];
    lib->stps = (StpsFn)(void *)p[2];
    lib->pi = (PiFn)(void *)p[3];
    lib->pv = (PvFn)(void *)p[4];
    lib->LinkID = (LinkIdFn)(void *)p[5];
    lib->PosToID = (PosToIdFn)(void *)p[6];
    lib->ReadTopoFile = (ReadTopoFileFn)(void *)p[7];
    lib->SaveStpFile = (SaveStpFileFn)(void *)p[8];
    return 1;
}

void closeLibrary(Library *lib) {
    if (lib->module == NULL) return;
    CHECK(FreeLibrary(lib->module));
    lib->module = NULL;
    /* Nothing else holds the DLL, so the next open must start from scratch. */
    CHECK(GetModuleHandleA("viapath.dll") == NULL);
}

void runExportResolutionChecks(void) {
    beginGroup("export resolution");
    HMODULE module = LoadLibraryA(dllPath);
    CHECK(module != NULL);
    if (module == NULL) {
        printf("  LoadLibraryA(\"%s\") failed (error %lu)\n", dllPath, GetLastError());
        return;
    }
    for (int k = 0; k < EXPORT_COUNT; ++k) {
        FARPROC named = byName(module, exportNames[k]);
        /* The ordinal travels in the pointer argument itself: GetProcAddress() takes a value below
           65536 as a number, not as a string. */
        FARPROC numbered = GetProcAddress(module, MAKEINTRESOURCEA(k + 1));
        if (named == NULL || numbered != named)
            printf("  %s: by name %p, by ordinal %d %p\n", exportNames[k], (void *)named, k + 1,
                   (void *)numbered);
        CHECK(named != NULL);
        CHECK(numbered == named);
    }
    /* Nine exports exactly, and only under their plain names. */
    CHECK(GetProcAddress(module, MAKEINTRESOURCEA(EXPORT_COUNT + 1)) == NULL);
    /* Stdcall forms carry the argument bytes: InsLink takes four ints and a double, 4 * 4 + 8 =
       24. The last entry tests that case matters. */
    static const char *const decorated[] = {"_InsLink", "InsLink@24", "_InsLink@24", "_stp",
                                            "stp@4",    "_pv",        "pv@8",        "insLink"};
    for (size_t k = 0; k < sizeof decorated / sizeof decorated[0]; ++k) {
        if (GetProcAddress(module, decorated[k]) != NULL)
            printf("  unexpected export %s\n", decorated[k]);
        CHECK(GetProcAddress(module, decorated[k]) == NULL);
    }
    FreeLibrary(module);
}
