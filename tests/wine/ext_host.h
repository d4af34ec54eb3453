/* What the Wine hosts of viapath_ext.dll share: checks that print
 * "FAIL [file:line] condition" and count, and functions bound by name from
 * the loaded DLL (a missing one is a failure). */
#ifndef VIAPATH_WINE_EXT_HOST_H
#define VIAPATH_WINE_EXT_HOST_H

#include <stdio.h>
#include <windows.h>

#include "viapath_ext.h"

static int failures = 0;
#define CHECK(c)                                                      \
    do {                                                              \
        if (!(c)) {                                                   \
            printf("FAIL [%s:%d] %s\n", __FILE__, __LINE__, #c);      \
            ++failures;                                               \
        }                                                             \
    } while (0)

static HMODULE module;
static FARPROC need(const char *name) {
    FARPROC p = GetProcAddress(module, name);
    if (!p) printf("FAIL [%s] not exported\n", name), ++failures;
    return p;
}
#define BIND(type, name) type name = (type)(void (*)(void))need(#name)

/* Loads viapath_ext.dll into `module`; 0 (and a FAIL line) when it cannot. */
static int loadExtension(void) {
    module = LoadLibraryA("viapath_ext.dll");
    if (!module)
        printf("FAIL [load] viapath_ext.dll: error %lu\n", (unsigned long)GetLastError());
    return module != NULL;
}

#endif
