/*
 * A contraction hierarchy in a 32-bit Windows process, through
 * viapath_ext.dll: a W x H grid (two-way links to the right and downward
 * neighbour, the PACE length rule 1 + hash mod 1000) goes into a network
 * handle in one call, the hierarchy is built on all cores, and its answers
 * are checked against stp and pv on the same handle. Prints the time and the
 * memory the process grew by.
 *
 *   viapath_hierarchy_host W H [threads]
 *
 * Exit status non-zero (and a FAIL line) when a call fails or an answer
 * differs from stp's.
 */
#include <windows.h>
#include <psapi.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include "viapath_ext.h"

/* The counter starts at an arbitrary point, so only the difference between two readings means
   anything. */
static double seconds(void) {
    LARGE_INTEGER now, freq;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&freq);
    return (double)now.QuadPart / (double)freq.QuadPart;
}

/* Reads the commit charge, which counts memory even when it is paged out. A failed query gives 0,
   which would show only in the printed figures and not in the exit status. */
static double committedBytes(void) {
    PROCESS_MEMORY_COUNTERS c;
    ZeroMemory(&c, sizeof c);
    c.cb = sizeof c;
    return GetProcessMemoryInfo(GetCurrentProcess(), &c, sizeof c) ? (double)c.PagefileUsage : 0;
}

/* Ordering the two ends first makes the length the same from either side. The result is a whole
   number from 1 to 1000, so route sums stay exact while they are small enough, which the exact
   comparison with pv relies on. Ends 1 and 2 hash to 103314787, which gives 788. */
static double edgeLength(uint32_t u, uint32_t v) {
    const uint32_t a = u < v ? u : v, b = u < v ? v : u;
    const uint32_t h = (a * 73856093u) ^ (b * 19349663u);
    return 1.0 + (double)(h % 1000u);
}

/* Needs a local `dll` and a typedef called name_fn, and declares name_p. A function the DLL does
   not export leaves a null pointer, so all of them are tested together before the first call. */
#define BIND(name) name##_fn name##_p = (name##_fn)(void*)GetProcAddress(dll, #name)

int main(int argc, char** argv) {
    /* The casts in BIND switch off type checking, so these types must be kept equal to the header
       by hand. In a 32-bit process a wrong calling convention or argument list would upset the
       stack. */
    typedef viapath_network*(VIAPATH_CALL * viapath_network_create_fn)(void);
    typedef int(VIAPATH_CALL * viapath_network_add_links_fn)(viapath_network*, const int32_t*,
                                                             const int32_t*, const int32_t*,
                                                             const double*, const int32_t*,
                                                             int32_t);
    typedef int(VIAPATH_CALL * viapath_hierarchy_build_fn)(viapath_network*, int,
                                                           viapath_progress_fn, void*,
                                                           viapath_hierarchy**);
    typedef int(VIAPATH_CALL * viapath_hierarchy_distance_fn)(viapath_hierarchy*, int32_t,
                                                              int32_t, double*);
    typedef int(VIAPATH_CALL * viapath_net_stp_fn)(viapath_network*, int);
    typedef double(VIAPATH_CALL * viapath_net_pv_fn)(viapath_network*, int, int);
    typedef const char*(VIAPATH_CALL * viapath_last_error_fn)(void);
    HMODULE dll = LoadLibraryA("viapath_ext.dll");
    if (dll == NULL) {
        printf("FAIL: cannot load viapath_ext.dll\n");
        return 1;
    }
    BIND(viapath_network_create);
    BIND(viapath_network_add_links);
    BIND(viapath_hierarchy_build);
    BIND(viapath_hierarchy_distance);
    BIND(viapath_net_stp);
    BIND(viapath_net_pv);
    BIND(viapath_last_error);
    if (!viapath_network_create_p || !viapath_network_add_links_p || !viapath_hierarchy_build_p ||
        !viapath_hierarchy_distance_p || !viapath_net_stp_p || !viapath_net_pv_p ||
        !viapath_last_error_p) {
        printf("FAIL: viapath_ext.dll lacks a hierarchy function\n");
        return 1;
    }
    /* Both sizes must be given to count: with fewer than two arguments the grid is 100 x 100. */
    const int w = argc > 2 ? atoi(argv[1]) : 100, h = argc > 2 ? atoi(argv[2]) : 100;
    const int threads = argc > 3 ? atoi(argv[3]) : 0;
    const int32_t nodes = w * h;
    /* Links to the right plus links downward: 3 x 2 gives 4 + 3 = 7. The arrays are sized by this,
       so it must match what the loops below fill in. */
    const int32_t links = (w - 1) * h + w * (h - 1);
    int32_t *ids = malloc(links * sizeof *ids), *tails = malloc(links * sizeof *tails);
    int32_t *heads = malloc(links * sizeof *heads), *dirs = malloc(links * sizeof *dirs);
    double* lengths = malloc(links * sizeof *lengths);
    if (!ids || !tails || !heads || !dirs || !lengths) {
        printf("FAIL: no memory for the grid's arrays\n");
        return 1;
    }
    int32_t k = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            /* Ids run row by row from 1. In a 3 x 2 grid node 2 links to 3 on its right and to 5
               below it. */
            const int32_t v = 1 + y * w + x;
            if (x + 1 < w) tails[k] = v, heads[k] = v + 1, ++k;
            if (y + 1 < h) tails[k] = v, heads[k] = v + w, ++k;
        }
    for (k = 0; k < links; ++k) {
        ids[k] = k + 1;
        dirs[k] = 0;
        lengths[k] = edgeLength((uint32_t)tails[k], (uint32_t)heads[k]);
    }
    const double before = committedBytes();
    viapath_network* net = viapath_network_create_p();
    if (net == NULL ||
        viapath_network_add_links_p(net, ids, tails, heads, lengths, dirs, links) != VIAPATH_OK) {
        printf("FAIL: cannot store the grid: %s\n", viapath_last_error_p());
        return 1;
    }
    free(ids), free(tails), free(heads), free(dirs), free(lengths);
    const double withNetwork = committedBytes();
    viapath_hierarchy* hier = NULL;
    double start = seconds();
    const int status = viapath_hierarchy_build_p(net, threads, NULL, NULL, &hier);
    const double built = seconds() - start;
    if (status != VIAPATH_OK) {
        printf("FAIL: the build gave %d: %s\n", status, viapath_last_error_p());
        return 1;
    }
    /* Read before any search or query, so working memory those allocate is not charged to the
       hierarchy. */
    const double withHierarchy = committedBytes();
    int failures = 0, checked = 0;
    /* A fixed seed makes every run of the same grid ask for the same pairs. */
    uint32_t seed = 12345;
    double stpTime = 0;
    /* Five sources with 200 targets each: one stp serves all the targets of its source, since pv
       reads distances from that tree. */
    for (int s = 0; s < 5; ++s) {
        seed = seed * 1103515245u + 12345u;
        const int32_t source = 1 + (int32_t)(seed % (uint32_t)nodes);
        start = seconds();
        if (!viapath_net_stp_p(net, source)) ++failures;
        stpTime += seconds() - start;
        for (int t = 0; t < 200; ++t) {
            seed = seed * 1103515245u + 12345u;
            const int32_t target = 1 + (int32_t)(seed % (uint32_t)nodes);
            /* No route has a negative length, so -1 in a FAIL line means that the call wrote no
               distance. */
            double d = -1;
            if (viapath_hierarchy_distance_p(hier, source, target, &d) != VIAPATH_OK ||
                d != viapath_net_pv_p(net, target, 1)) {
                /* Counts every failure but stops printing once five have been counted. */
                if (failures++ < 5)
                    printf("FAIL: %d -> %d: hierarchy %.17g, stp %.17g\n", source, target, d,
                           viapath_net_pv_p(net, target, 1));
            }
            ++checked;
        }
    }
    /* Timed apart from the checks above, so that pv and printing do not weigh on the query time. */
    const int queries = 2000;
    start = seconds();
    double sum = 0;
    for (int q = 0; q < queries; ++q) {
        seed = seed * 1103515245u + 12345u;
        const int32_t a = 1 + (int32_t)(seed % (uint32_t)nodes);
        seed = seed * 1103515245u + 12345u;
        double d = 0;
        viapath_hierarchy_distance_p(hier, a, 1 + (int32_t)(seed % (uint32_t)nodes), &d);
        /* The sum depends only on the grid and the seed, so runs with different thread counts can
           be compared by it. */
        sum += d;
    }
    const double perQuery = (seconds() - start) / queries;
    printf("grid %d x %d: %d nodes, %d links; network %.1f MB; hierarchy built in %.2f s "
           "(threads %d), %.1f MB more (%.1f bytes per node)\n",
           w, h, nodes, links, (withNetwork - before) / 1e6, built, threads,
           (withHierarchy - withNetwork) / 1e6, (withHierarchy - withNetwork) / nodes);
    /* The ratio uses the mean of the five searches: 0.010 s in total is 2 ms each, and against a
       query of 20 us that gives 100. */
    printf("stp %.1f ms, query %.1f us (stp/query %.0f); %d answers checked against stp, %d "
           "differ (checksum %.0f)\n",
           1e3 * stpTime / 5, 1e6 * perQuery, stpTime / 5 / perQuery, checked, failures, sum);
    return failures == 0 ? 0 : 1;
}
