/* The library's own cost of what `viapath route` does: ReadTopoFile, then one
 * stp, then (for the batch comparison) the mean of many stp calls. */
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
    if (argc < 3) {
        fprintf(stderr, "usage: load_and_search FILE.topo SOURCE [REPEATS]\n");
        return 2;
    }
    const int source = atoi(argv[2]), repeats = argc > 3 ? atoi(argv[3]) : 100;
    double t0 = now();
    if (!ReadTopoFile(argv[1])) return 1;
    double t1 = now();
    stp(source);
    double t2 = now();
    for (int i = 0; i < repeats; ++i) stp(source + i % 1000);
    double t3 = now();
    printf("read_s %.4f first_stp_s %.4f mean_stp_s %.5f\n", t1 - t0, t2 - t1, (t3 - t2) / repeats);
    return 0;
}
