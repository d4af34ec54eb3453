/* A minimal host: builds a small grid of two-way streets, ranks the via
 * nodes between two corners and prints the shortest route. */
#include <stdio.h>

#include "viapath.h"

int main(void) {
    const int side = 5; /* nodes 1..25, row by row */
    int link = 1;
    for (int r = 0; r < side; ++r) {
        for (int c = 0; c < side; ++c) {
            const int n = r * side + c + 1;
            if (c + 1 < side) InsLink(link++, n, n + 1, 1.0 + (r % 2), 0);
            if (r + 1 < side) InsLink(link++, n, n + side, 1.5, 0);
        }
    }
    const int from = 1, to = side * side;
    if (!stps(from, to)) {
        fprintf(stderr, "stps(%d, %d) failed\n", from, to);
        return 1;
    }
    printf("route from %d to %d, length %.2f:\n", from, to, pv(to, 1));
    for (int n = to; n != from; n = pi(n, 1)) {
        const int before = pi(n, 1);
        printf("  %d <- %d  (link %d)\n", n, before, LinkID(before, n, 1));
    }
    printf("via nodes, best first:\n");
    const int count = pi(0, 0);
    for (int k = 1; k <= count && k <= 5; ++k)
        printf("  %d. node %d, total %.2f\n", k, pi(0, k), pv(0, k));
    return 0;
}
