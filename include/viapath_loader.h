/*
 * viapath_loader.h: for hosts that load the library at run time instead of
 * linking it (LoadLibrary on Windows, dlopen elsewhere).
 *
 *     viapath_library vp;
 *     if (!viapath_load(&vp, NULL)) {
 *         fprintf(stderr, "viapath: %s missing\n", vp.missing ? vp.missing : "library");
 *         return 1;
 *     }
 *     vp.InsLink(1, 10, 20, 3.5, 0);
 *     if (vp.stp(10)) printf("%g\n", vp.pv(20, 1));
 *     viapath_unload(&vp);
 *
 * The nine functions are members of a struct, not global names, and this
 * header declares none of viapath.h's functions: a host with its own `pi` or
 * `pv` can use it (it may also include viapath.h for the documentation's
 * sake; nothing here clashes with it). The function types spell out the binary
 * interface: cdecl, boolean results one byte (unsigned char: 1 true, 0 false),
 * pv returning a double. Everything is static inline; no library to link but
 * the system's loader (-ldl on older glibc).
 */
#ifndef VIAPATH_LOADER_H
#define VIAPATH_LOADER_H

#include <stddef.h>
#include <string.h>

#if defined(_WIN32)
#include <windows.h>
#define VIAPATH_LOADER_CALL __cdecl
#define VIAPATH_LOADER_DEFAULT_NAME "viapath.dll"
#else
#include <dlfcn.h>
#define VIAPATH_LOADER_CALL
#if defined(__APPLE__)
#define VIAPATH_LOADER_DEFAULT_NAME "libviapath.dylib"
#else
#define VIAPATH_LOADER_DEFAULT_NAME "libviapath.so.0"
#endif
#endif

/* static inline in C99 and C++; in C89 the compilers' own spelling, else
 * plain static functions. */
#if defined(__cplusplus) || (defined(__STDC_VERSION__) && __STDC_VERSION__ >= 199901L)
#define VIAPATH_LOADER_FN static inline
#elif defined(_MSC_VER)
#define VIAPATH_LOADER_FN static __inline
#elif defined(__GNUC__)
#define VIAPATH_LOADER_FN static __inline__
#else
#define VIAPATH_LOADER_FN static
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct viapath_library {
    unsigned char(VIAPATH_LOADER_CALL *InsLink)(int linkId, int nodeA, int nodeB, double length,
                                                int direction);
    unsigned char(VIAPATH_LOADER_CALL *stp)(int sourceNode);
    unsigned char(VIAPATH_LOADER_CALL *stps)(int nodeA, int nodeB);
    int(VIAPATH_LOADER_CALL *pi)(int nodeId, int mode);
    double(VIAPATH_LOADER_CALL *pv)(int nodeId, int mode);
    int(VIAPATH_LOADER_CALL *LinkID)(int nodeA, int nodeB, int direction);
    int(VIAPATH_LOADER_CALL *PosToID)(double x, double y);
    unsigned char(VIAPATH_LOADER_CALL *ReadTopoFile)(const char *path);
    unsigned char(VIAPATH_LOADER_CALL *SaveStpFile)(const char *path, int mode);

    /* The loaded module (HMODULE or dlopen handle); NULL when not loaded. */
    void *handle;
    /* After a failed viapath_load: the name of the first function the library
     * lacks, or NULL when the library file itself could not be loaded. */
    const char *missing;
    /* After a failed viapath_load: GetLastError() on Windows, 0 elsewhere
     * (dlerror() still holds the reason there). */
    unsigned long error;
} viapath_library;

VIAPATH_LOADER_FN void *viapath_loader_open_(const char *path) {
#if defined(_WIN32)
    return (void *)LoadLibraryA(path);
#else
    return dlopen(path, RTLD_NOW | RTLD_LOCAL);
#endif
}

VIAPATH_LOADER_FN void viapath_loader_close_(void *handle) {
#if defined(_WIN32)
    FreeLibrary((HMODULE)handle);
#else
    dlclose(handle);
#endif
}

/* Stores the address of `name` in the function pointer at `slot`; 0 when the
 * library has no such export. Copied as bytes: a data pointer and a function
 * pointer have one representation on every system this runs on, but the C
 * language does not let the one be cast to the other. */
VIAPATH_LOADER_FN int viapath_loader_resolve_(void *handle, const char *name, void *slot) {
#if defined(_WIN32)
    FARPROC address = GetProcAddress((HMODULE)handle, name);
#else
    void *address = dlsym(handle, name);
#endif
    if (address == NULL) return 0;
    memcpy(slot, &address, sizeof address);
    return 1;
}

/* Loads the library from `path` (NULL: viapath.dll, resp. libviapath.so.0 or
 * else libviapath.so, found by the system's search order) and fills every
 * function pointer.
 * Returns 1 when all nine are there. Returns 0 otherwise, with `missing` and
 * `error` set, every pointer NULL and the library released again. */
VIAPATH_LOADER_FN int viapath_load(viapath_library *lib, const char *path) {
    static const struct {
        const char *name;
        size_t offset;
    } entries[] = {
        {"InsLink", offsetof(viapath_library, InsLink)},
        {"stp", offsetof(viapath_library, stp)},
        {"stps", offsetof(viapath_library, stps)},
        {"pi", offsetof(viapath_library, pi)},
        {"pv", offsetof(viapath_library, pv)},
        {"LinkID", offsetof(viapath_library, LinkID)},
        {"PosToID", offsetof(viapath_library, PosToID)},
        {"ReadTopoFile", offsetof(viapath_library, ReadTopoFile)},
        {"SaveStpFile", offsetof(viapath_library, SaveStpFile)},
    };
    size_t k;
    memset(lib, 0, sizeof *lib);
    lib->handle = viapath_loader_open_(path != NULL ? path : VIAPATH_LOADER_DEFAULT_NAME);
#if !defined(_WIN32) && !defined(__APPLE__)
    /* a build tree or a copy without the versioned name */
    if (lib->handle == NULL && path == NULL) lib->handle = viapath_loader_open_("libviapath.so");
#endif
    if (lib->handle == NULL) {
#if defined(_WIN32)
        lib->error = GetLastError();
#endif
        return 0;
    }
    for (k = 0; k < sizeof entries / sizeof entries[0]; ++k) {
        if (!viapath_loader_resolve_(lib->handle, entries[k].name, (char *)lib + entries[k].offset)) {
            const char *missing = entries[k].name;
#if defined(_WIN32)
            const unsigned long error = GetLastError();
#else
            const unsigned long error = 0;
#endif
            viapath_loader_close_(lib->handle);
            memset(lib, 0, sizeof *lib);
            lib->missing = missing;
            lib->error = error;
            return 0;
        }
    }
    return 1;
}

/* Releases the library; every pointer becomes NULL. Safe to call twice. */
VIAPATH_LOADER_FN void viapath_unload(viapath_library *lib) {
    if (lib->handle != NULL) viapath_loader_close_(lib->handle);
    memset(lib, 0, sizeof *lib);
}

#ifdef __cplusplus
}
#endif

#endif /* VIAPATH_LOADER_H */
