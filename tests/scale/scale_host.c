/*
 * Scale check of the real viapath.dll in a 32-bit Windows process: builds a
 * network of millions of links through InsLink, searches it (stp) and ranks
 * via nodes (stps), and reports time and memory per node and per link.
 *
 *   viapath_scale_host grid W H   W x H grid, two-way links to the right and
 *                                 downward neighbour
 *   viapath_scale_host fla        1,070,376 nodes, 2,712,798 two-way links:
 *                                 the grid links of a 1035-wide grid plus
 *                                 diagonals until the count is reached
 *   viapath_scale_host fill       a growing grid, links added until InsLink
 *                                 refuses one for want of memory; then the
 *                                 searches are tried on what was stored
 *
 * Every link gets the length rule of the PACE road graphs in the shared data
 * (1 + hash of the two ends mod 1000) and direction 0. Memory comes from
 * GetProcessMemoryInfo; the figures are the growth over the process before
 * the first InsLink. The exit status is non-zero when a call gives a result
 * that cannot be right (a refused link before memory ran out, a failed search
 * on a present node, a distance that no link explains).
 */
#include <windows.h>
#include <psapi.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef unsigned char (__cdecl *InsLinkFn)(int, int, int, double, int);
typedef unsigned char (__cdecl *StpFn)(int);
typedef unsigned char (__cdecl *StpsFn)(int, int);
typedef int (__cdecl *PiFn)(int, int);
typedef double (__cdecl *PvFn)(int, int);

static InsLinkFn InsLinkP;
static StpFn stpP;
static StpsFn stpsP;
static PiFn piP;
static PvFn pvP;
static int failures;

static void check(int ok, const char *what) {
    if (!ok) {
        ++failures;
        printf("FAIL: %s\n", what);
    }
}

static double paceLength(uint32_t u, uint32_t v) {
    const uint32_t a = u < v ? u : v, b = u < v ? v : u;
    const uint32_t h = (a * 73856093u) ^ (b * 19349663u);
    return 1.0 + (double)(h % 1000u);
}

static double seconds(void) {
    static LARGE_INTEGER freq;
    LARGE_INTEGER now;
    if (!freq.QuadPart) QueryPerformanceFrequency(&freq);
    QueryPerformanceCounter(&now);
    return (double)now.QuadPart / (double)freq.QuadPart;
}

typedef struct {
    double peakWorkingSet, workingSet, pagefile, peakPagefile; /* bytes */
} Memory;

static Memory memoryNow(void) {
    PROCESS_MEMORY_COUNTERS c;
    Memory m = {0, 0, 0, 0};
    memset(&c, 0, sizeof c);
    c.cb = sizeof c;
    if (GetProcessMemoryInfo(GetCurrentProcess(), &c, sizeof c)) {
        m.peakWorkingSet = (double)c.PeakWorkingSetSize;
        m.workingSet = (double)c.WorkingSetSize;
        m.pagefile = (double)c.PagefileUsage;
        m.peakPagefile = (double)c.PeakPagefileUsage;
    }
    return m;
}

static void printMemory(const char *stage, Memory base, double nodes, double links) {
    const Memory m = memoryNow();
    const double mib = 1024.0 * 1024.0;
    printf("memory %-14s PeakWorkingSetSize %7.1f MiB  PagefileUsage %7.1f MiB  "
           "PeakPagefileUsage %7.1f MiB\n",
           stage, m.peakWorkingSet / mib, m.pagefile / mib, m.peakPagefile / mib);
    if (nodes > 0 && links > 0)
        printf("memory %-14s growth per link: PagefileUsage %.1f B, PeakPagefileUsage %.1f B, "
               "PeakWorkingSetSize %.1f B; per node: %.1f B, %.1f B, %.1f B\n",
               stage, (m.pagefile - base.pagefile) / links,
               (m.peakPagefile - base.peakPagefile) / links,
               (m.peakWorkingSet - base.peakWorkingSet) / links, (m.pagefile - base.pagefile) / nodes,
               (m.peakPagefile - base.peakPagefile) / nodes,
               (m.peakWorkingSet - base.peakWorkingSet) / nodes);
}

/* Links of the networks, in insertion order, given to `add`. Returns false
 * when `add` refuses one. */
typedef int (*AddLink)(uint32_t u, uint32_t v);

static uint32_t linkCount;

static int addTwoWay(uint32_t u, uint32_t v) {
    if (!InsLinkP((int)(linkCount + 1), (int)u, (int)v, paceLength(u, v), 0)) return 0;
    ++linkCount;
    return 1;
}

/* Grid of w x h nodes, ids 1 .. w*h row by row; per node the link to the
 * right and the one downward. */
static int buildGrid(uint32_t w, uint32_t h, AddLink add) {
    uint32_t r, c;
    for (r = 0; r < h; ++r)
        for (c = 0; c < w; ++c) {
            const uint32_t id = r * w + c + 1;
            if (c + 1 < w && !add(id, id + 1)) return 0;
            if (r + 1 < h && !add(id, id + w)) return 0;
        }
    return 1;
}

#define FLA_NODES 1070376u
#define FLA_LINKS 2712798u
#define FLA_WIDTH 1035u

/* The grid links over FLA_NODES nodes (the last row partly filled), then
 * diagonals to the lower right neighbour at pseudo-random nodes until there
 * are FLA_LINKS links. */
static int buildFla(AddLink add) {
    uint32_t i;
    for (i = 0; i < FLA_NODES; ++i) {
        const uint32_t id = i + 1;
        if ((i + 1) % FLA_WIDTH != 0 && i + 1 < FLA_NODES && !add(id, id + 1)) return 0;
        if (i + FLA_WIDTH < FLA_NODES && !add(id, id + FLA_WIDTH)) return 0;
    }
    for (i = 0; linkCount < FLA_LINKS; i = (i + 1) % FLA_NODES) {
        const uint32_t hash = (i * 2654435761u) >> 16;
        if ((i + 1) % FLA_WIDTH == 0 || i + FLA_WIDTH + 1 >= FLA_NODES || hash % 1000u >= 560u)
            continue;
        if (!add(i + 1, i + FLA_WIDTH + 2)) return 0;
    }
    return 1;
}

/* One search with its time; checks the source and, for a few nodes, that a
 * neighbour and the link length explain the distance. */
static void searchFrom(uint32_t source, uint32_t nodes, uint32_t width) {
    double t = seconds();
    const int ok = stpP((int)source) != 0;
    t = seconds() - t;
    printf("stp(%u): %s in %.3f s\n", source, ok ? "true" : "false", t);
    check(ok, "stp on a present node");
    if (!ok) return;
    check(piP((int)source, 1) == (int)source && pvP((int)source, 1) == 0.0, "the source's own result");
    {
        uint32_t k, reached = 0, explained = 0;
        for (k = 1; k <= 1000; ++k) {
            const uint32_t n = (uint32_t)(((uint64_t)k * 2654435761u) % nodes) + 1;
            const int pred = piP((int)n, 1);
            if (pred == -1 || n == source) continue;
            ++reached;
            {
                const float d = (float)pvP((int)n, 1);
                const float dp = (float)pvP(pred, 1);
                const float len = (float)paceLength((uint32_t)pred, n);
                const uint32_t du = (uint32_t)pred > n ? (uint32_t)pred - n : n - (uint32_t)pred;
                const int neighbour = du == 1 || du == width || du == width + 1;
                volatile float sum = dp + len;
                if (neighbour && d == sum) ++explained;
            }
        }
        printf("  sampled 1000 nodes: %u reached, %u explained by predecessor + link\n", reached,
               explained);
        check(reached > 0 && explained == reached, "distances explained by predecessor + link");
    }
}

static void rank(uint32_t a, uint32_t b) {
    double t = seconds();
    const int ok = stpsP((int)a, (int)b) != 0;
    t = seconds() - t;
    printf("stps(%u, %u): %s in %.3f s, %d via entries, first %d, pv(%u, 1) = %.0f\n", a, b,
           ok ? "true" : "false", t, piP(0, 0), piP(0, 1), b, pvP((int)b, 1));
    check(ok, "stps on present nodes");
    if (ok) check(piP(0, 0) > 0 && pvP(0, 1) == pvP((int)b, 1), "via list front is the route length");
}

static void runSearches(uint32_t nodes, uint32_t width, Memory base) {
    searchFrom(1, nodes, width);
    printMemory("after stp", base, nodes, linkCount);
    searchFrom(nodes / 2 + width / 2, nodes, width);
    rank(1, nodes);
    printMemory("after stps", base, nodes, linkCount);
    rank(nodes / 3, 2 * (nodes / 3) + 7);
}

static int load(const char *name) {
    HMODULE dll = LoadLibraryA(name);
    if (!dll) {
        printf("FAIL: cannot load %s\n", name);
        return 0;
    }
    InsLinkP = (InsLinkFn)(void (*)(void))GetProcAddress(dll, "InsLink");
    stpP = (StpFn)(void (*)(void))GetProcAddress(dll, "stp");
    stpsP = (StpsFn)(void (*)(void))GetProcAddress(dll, "stps");
    piP = (PiFn)(void (*)(void))GetProcAddress(dll, "pi");
    pvP = (PvFn)(void (*)(void))GetProcAddress(dll, "pv");
    if (!InsLinkP || !stpP || !stpsP || !piP || !pvP) {
        printf("FAIL: %s lacks an export\n", name);
        return 0;
    }
    return 1;
}

int main(int argc, char **argv) {
    const char *what = argc > 1 ? argv[1] : "";
    uint32_t nodes = 0, width = 0;
    Memory base;
    double t;
    int built;
    if (!load("viapath.dll")) return 2;
    base = memoryNow();
    printMemory("before", base, 0, 0);
    t = seconds();
    if (strcmp(what, "grid") == 0 && argc == 4) {
        const uint32_t w = (uint32_t)strtoul(argv[2], NULL, 10), h = (uint32_t)strtoul(argv[3], NULL, 10);
        nodes = w * h;
        width = w;
        built = buildGrid(w, h, addTwoWay);
        check(built, "every InsLink of the grid");
    } else if (strcmp(what, "fla") == 0) {
        nodes = FLA_NODES;
        width = FLA_WIDTH;
        built = buildFla(addTwoWay);
        check(built, "every InsLink of the network");
    } else if (strcmp(what, "fill") == 0) {
        /* 4000 x 4000 would be 32 million links: far beyond 2 GiB. */
        width = 4000;
        nodes = width * width;
        built = buildGrid(width, width, addTwoWay);
        check(!built, "InsLink refuses a link when memory runs out");
        /* The grid is complete up to the row that was being filled. */
        nodes = (linkCount / (2 * width)) * width;
    } else {
        printf("usage: %s grid W H | fla | fill\n", argv[0]);
        return 2;
    }
    t = seconds() - t;
    printf("network %s: %u nodes, %u two-way links stored in %.2f s (%.0f ns per InsLink)\n",
           what, nodes, linkCount, t, 1e9 * t / (linkCount ? linkCount : 1));
    printMemory("after InsLink", base, nodes, linkCount);
    if (strcmp(what, "fill") == 0) {
        /* Searching needs more memory than storing: may be refused, must not crash. */
        const int ok = stpP(1) != 0;
        printf("stp(1) on the full network: %s\n", ok ? "true" : "false (no memory left)");
        if (ok) runSearches(nodes, width, base);
    } else {
        runSearches(nodes, width, base);
    }
    printf("%s\n", failures ? "FAILED" : "OK");
    return failures ? 1 : 0;
}
