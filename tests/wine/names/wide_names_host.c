/* The file names of viapath_ext.dll's extended calls under Wine: UTF-8 names
 * outside the ANSI code page create and open the files of those names (found
 * here by their wide names), never files named by the names' bytes in the
 * code page. The table export and the hierarchy file both ways; and
 * viapath_net_within beside stp. Prints "FAIL [...]" for each failed check. */
#include <stdio.h>
#include <string.h>
#include <wchar.h>
#include <windows.h>

#include "../ext_host.h"

typedef viapath_network *(VIAPATH_CALL *CreateFn)(void);
typedef void(VIAPATH_CALL *DestroyFn)(viapath_network *);
typedef int(VIAPATH_CALL *AddLinksFn)(viapath_network *, const int32_t *, const int32_t *,
                                      const int32_t *, const double *, const int32_t *, int32_t);
typedef int(VIAPATH_CALL *SaveTableFn)(viapath_network *, const char *, int, int,
                                       viapath_progress_fn, void *);
typedef int(VIAPATH_CALL *BuildFn)(viapath_network *, int, viapath_progress_fn, void *,
                                   viapath_hierarchy **);
typedef void(VIAPATH_CALL *HierarchyDestroyFn)(viapath_hierarchy *);
typedef int(VIAPATH_CALL *SaveFn)(const viapath_hierarchy *, const char *);
typedef int(VIAPATH_CALL *LoadFn)(viapath_network *, const char *, viapath_hierarchy **);
typedef int(VIAPATH_CALL *DistanceFn)(viapath_hierarchy *, int32_t, int32_t, double *);
typedef int(VIAPATH_CALL *WithinFn)(viapath_network *, int32_t, double, int32_t *, float *,
                                    int32_t *, int32_t *, int32_t, int32_t *);
typedef viapath_bool(VIAPATH_CALL *StpFn)(viapath_network *, int);
typedef double(VIAPATH_CALL *PvFn)(viapath_network *, int, int);

/* The size of the file of wide name `name`, -1 when there is none. */
static long long wideSize(const wchar_t *name) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(name, GetFileExInfoStandard, &data)) return -1;
    return ((long long)data.nFileSizeHigh << 32) | data.nFileSizeLow;
}

/* No file in this folder is named with an "Î" (the UTF-8 lead byte of "Ω"
 * read in code page 1252) or the code page's "?" for what it cannot hold. */
static int bytesNamedFiles(void) {
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW(L"*", &found);
    int bad = 0;
    if (h == INVALID_HANDLE_VALUE) return 0;
    do {
        if (wcschr(found.cFileName, L'\u00CE') || wcschr(found.cFileName, L'?')) {
            printf("FAIL a file named by the bytes of its name: %ls\n", found.cFileName);
            ++bad;
        }
    } while (FindNextFileW(h, &found));
    FindClose(h);
    return bad;
}

/* Empties the folder `dir` (and its folders) of what an earlier run left. */
static void empty(const wchar_t *dir) {
    wchar_t pattern[MAX_PATH], path[MAX_PATH];
    WIN32_FIND_DATAW found;
    swprintf(pattern, MAX_PATH, L"%ls\\*", dir);
    HANDLE h = FindFirstFileW(pattern, &found);
    if (h == INVALID_HANDLE_VALUE) return;
    do {
        if (!wcscmp(found.cFileName, L".") || !wcscmp(found.cFileName, L"..")) continue;
        swprintf(path, MAX_PATH, L"%ls\\%ls", dir, found.cFileName);
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            empty(path);
            RemoveDirectoryW(path);
        } else {
            DeleteFileW(path);
        }
    } while (FindNextFileW(h, &found));
    FindClose(h);
}

int main(void) {
    if (!loadExtension()) return 1;
    BIND(CreateFn, viapath_network_create);
    BIND(DestroyFn, viapath_network_destroy);
    BIND(AddLinksFn, viapath_network_add_links);
    BIND(SaveTableFn, viapath_net_save_table);
    BIND(BuildFn, viapath_hierarchy_build);
    BIND(HierarchyDestroyFn, viapath_hierarchy_destroy);
    BIND(SaveFn, viapath_hierarchy_save);
    BIND(LoadFn, viapath_hierarchy_load);
    BIND(DistanceFn, viapath_hierarchy_distance);
    BIND(WithinFn, viapath_net_within);
    BIND(StpFn, viapath_net_stp);
    BIND(PvFn, viapath_net_pv);
    if (failures) return 1;
    /* A folder of its own, so that the scan for misnamed files sees only ours. */
    CreateDirectoryW(L"wide_names_run", NULL);
    empty(L"wide_names_run");
    CHECK(SetCurrentDirectoryW(L"wide_names_run"));

    /* 1 -> 2 (3), 2 = 3 (4), 3 -> 4 (1.5), 1 = 4 (20): four nodes. */
    viapath_network *net = viapath_network_create();
    const int32_t ids[] = {10, 11, 12, 13}, tails[] = {1, 2, 3, 1}, heads[] = {2, 3, 4, 4};
    const int32_t dirs[] = {1, 0, 1, 0};
    const double lengths[] = {3.0, 4.0, 1.5, 20.0};
    CHECK(net && viapath_network_add_links(net, ids, tails, heads, lengths, dirs, 4) == VIAPATH_OK);

    /* "Ω table.stp" in UTF-8: sixteen distances of 8 bytes. */
    CHECK(viapath_net_save_table(net, "\xCE\xA9 table.stp", 1, 1, NULL, NULL) == VIAPATH_OK);
    CHECK(wideSize(L"\u03A9 table.stp") == 16 * 8);

    /* The hierarchy, saved into "Ωmega dir" and read back from there. */
    CHECK(CreateDirectoryW(L"\u03A9mega dir", NULL) || GetLastError() == ERROR_ALREADY_EXISTS);
    viapath_hierarchy *h = NULL, *back = NULL;
    CHECK(viapath_hierarchy_build(net, 1, NULL, NULL, &h) == VIAPATH_OK);
    CHECK(h && viapath_hierarchy_save(h, "\xCE\xA9mega dir/\xCE\xA9net.ch") == VIAPATH_OK);
    CHECK(wideSize(L"\u03A9mega dir\\\u03A9net.ch") > 0);
    CHECK(viapath_hierarchy_load(net, "\xCE\xA9mega dir/\xCE\xA9net.ch", &back) == VIAPATH_OK);
    double d = 0;
    CHECK(back && viapath_hierarchy_distance(back, 1, 4, &d) == VIAPATH_OK && d == 8.5);
    viapath_hierarchy_destroy(back);
    viapath_hierarchy_destroy(h);
    failures += bytesNamedFiles();

    /* Nodes within 7.5 of 1: 1 at 0, 2 at 3, 3 at 7, as stp gives them. */
    int32_t nodes[4], from[4], links[4], count = 0;
    float dist[4];
    CHECK(viapath_net_within(net, 1, 7.5, nodes, dist, from, links, 4, &count) == VIAPATH_OK);
    CHECK(count == 3 && nodes[0] == 1 && nodes[1] == 2 && nodes[2] == 3);
    CHECK(from[1] == 1 && links[1] == 10 && from[2] == 2 && links[2] == 11);
    CHECK(viapath_net_stp(net, 1) && dist[2] == (float)viapath_net_pv(net, 3, 1));
    CHECK(viapath_net_within(net, 1, -1.0, nodes, dist, from, links, 4, &count) ==
          VIAPATH_E_ARGUMENT);
    viapath_network_destroy(net);

    printf("wide names: %d failures\n", failures);
    return failures != 0;
}
