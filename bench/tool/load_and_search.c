/* The library's own cost of what `viapath route` does: ReadTopoFile, then one
 * stp, then (for the batch comparison) one stp from the source of every pair
 * of PAIRS, the same searches the batch makes. */
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include "viapath.h"

static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

int main(int argc, char** argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: load_and_search FILE.topo SOURCE PAIRS\n");
        return 2;
    }
    const int source = atoi(argv[2]);
    FILE* pairs = fopen(argv[3], "r");
    if (!pairs) return 1;
    double t0 = now();
    if (!ReadTopoFile(argv[1])) return 1;
    double t1 = now();
    stp(source);
    double t2 = now();
    int a, b, searches = 0;
    while (fscanf(pairs, "%d %d", &a, &b) == 2) {
        stp(a);
        ++searches;
    }
    double t3 = now();
    fclose(pairs);
    if (searches == 0) return 1;
    printf("read_s %.4f first_stp_s %.4f mean_stp_s %.5f searches %d\n", t1 - t0, t2 - t1, (t3 - t2) / searches,
           searches);
    return 0;
}
