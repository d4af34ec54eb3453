/* The nine exports as a host that knows only the documented binary interface
 * declares them: cdecl, one-byte boolean results read as unsigned char, pv
 * returning a double. Deliberately not the library's own header. */
#ifndef VIAPATH_WINE_LIBRARY_H
#define VIAPATH_WINE_LIBRARY_H

#include <windows.h>

typedef unsigned char(__cdecl *InsLinkFn)(int linkId, int nodeA, int nodeB, double length,
                                          int direction);
typedef unsigned char(__cdecl *StpFn)(int sourceNode);
typedef unsigned char(__cdecl *StpsFn)(int nodeA, int nodeB);
typedef int(__cdecl *PiFn)(int nodeId, int mode);
typedef double(__cdecl *PvFn)(int nodeId, int mode);
typedef int(__cdecl *LinkIdFn)(int nodeA, int nodeB, int direction);
typedef int(__cdecl *PosToIdFn)(double x, double y);
typedef unsigned char(__cdecl *ReadTopoFileFn)(const char *path);
typedef unsigned char(__cdecl *SaveStpFileFn)(const char *path, int mode);

typedef struct Library {
    HMODULE module;
    InsLinkFn InsLink;
    StpFn stp;
    StpsFn stps;
    PiFn pi;
    PvFn pv;
    LinkIdFn LinkID;
    PosToIdFn PosToID;
    ReadTopoFileFn ReadTopoFile;
    SaveStpFileFn SaveStpFile;
} Library;

/* Export names in ordinal order: exportNames[k] has ordinal k + 1. */
#define EXPORT_COUNT 9
extern const char *const exportNames[EXPORT_COUNT];

/* Path of the DLL under test, set once by main(). */
void setLibraryPath(const char *path);
const char *libraryPath(void);

/* Loads the DLL afresh (a new, empty network) and resolves every export by
 * name. Returns 0 and reports a failed check when that is not possible. */
int openLibrary(Library *lib);
/* Unloads it; reports a failed check when the module stays mapped. */
void closeLibrary(Library *lib);

/* Checks of the export directory seen through the loader: by name, by
 * ordinal, and the names and ordinals that must not resolve. */
void runExportResolutionChecks(void);

#endif
