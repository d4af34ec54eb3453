/* A host whose own names clash with the library's (a global `pi`, a function
 * `pv`), so it cannot include viapath.h: it loads the library at run time
 * through viapath_loader.h and checks answers worked out by hand, then that a
 * library lacking a function and a missing file are reported as such.
 *   usage: loader_host LIBRARY EIGHT_OF_NINE_LIBRARY [--default]
 * --default: also load by the default name through the system's search path.
 * Prints one line per failed check; exit status 0 when all hold. */
#include <stdio.h>
#include <string.h>

#include "viapath_loader.h"

double pi = 3.14159265358979;
double pv(double rate, double amount) { return amount / (1.0 + rate); }

static int failures = 0;
static void check(int ok, const char *what) {
    if (ok) return;
    ++failures;
    printf("FAIL %s\n", what);
}

/* 1 -> 2 (2.5), 2 -> 3 (1), 1 -> 3 (4), 3 <-> 4 (0.5); from 1: 2 at 2.5,
 * 3 at 3.5 over 2, 4 at 4 over 3. */
static void checkRoutes(const viapath_library *vp) {
    static const struct {
        int id, a, b;
        double length;
        int direction;
    } links[] = {{1, 1, 2, 2.5, 1}, {2, 2, 3, 1.0, 1}, {3, 1, 3, 4.0, 1}, {4, 3, 4, 0.5, 0}};
    for (size_t k = 0; k < sizeof links / sizeof links[0]; ++k)
        check(vp->InsLink(links[k].id, links[k].a, links[k].b, links[k].length,
                          links[k].direction) == 1, "InsLink stores a link");
    check(vp->InsLink(9, 1, 2, 1.0, 3) == 0, "InsLink refuses direction 3");
    check(vp->stp(7) == 0, "stp of an absent node is false");
    check(vp->stp(1) == 1, "stp(1)");
    static const struct {
        int node, predecessor;
        double distance;
    } tree[] = {{1, 1, 0.0}, {2, 1, 2.5}, {3, 2, 3.5}, {4, 3, 4.0}};
    for (size_t k = 0; k < sizeof tree / sizeof tree[0]; ++k) {
        check(vp->pi(tree[k].node, 1) == tree[k].predecessor, "pi(n, 1) is the predecessor");
        check(vp->pv(tree[k].node, 1) == tree[k].distance, "pv(n, 1) is the distance");
    }
    check(vp->LinkID(4, 3, 1) == 4, "LinkID over the two-way link");
    check(vp->stps(1, 4) == 1, "stps(1, 4)");
    check(vp->pv(3, 0) == 4.0, "pv(3, 0): 3.5 from 1 and 0.5 on to 4");
    check(vp->PosToID(1.5, 2.5) == 1 && vp->PosToID(1.5, 2.5) == 1, "PosToID");
}

static void checkLoadAndUse(const char *path, const char *what) {
    viapath_library vp;
    if (!viapath_load(&vp, path)) {
        printf("FAIL loading %s: missing %s, error %lu\n", what, vp.missing ? vp.missing : "the library",
               vp.error);
        ++failures;
        return;
    }
    checkRoutes(&vp);
    viapath_unload(&vp);
    check(vp.handle == NULL && vp.stp == NULL, "unloading clears the struct");
    viapath_unload(&vp); /* twice is harmless */
}

int main(int argc, char **argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: loader_host LIBRARY EIGHT_OF_NINE_LIBRARY [--default]\n");
        return 2;
    }
    checkLoadAndUse(argv[1], argv[1]);
    if (argc > 3 && strcmp(argv[3], "--default") == 0) checkLoadAndUse(NULL, "the default name");

    viapath_library lacking;
    check(viapath_load(&lacking, argv[2]) == 0, "a library without PosToID is refused");
    check(lacking.missing != NULL && strcmp(lacking.missing, "PosToID") == 0,
          "the missing function is named");
    check(lacking.handle == NULL && lacking.InsLink == NULL && lacking.SaveStpFile == NULL,
          "nothing stays loaded of a refused library");

    viapath_library absent;
    check(viapath_load(&absent, "no-such-dir/no-such-library") == 0, "a missing file is refused");
    check(absent.missing == NULL && absent.handle == NULL, "a missing file names no function");

    /* the host's own names still mean what it defined */
    check(pi > 3.14159 && pi < 3.1416, "the host's pi");
    check(pv(0.25, 100.0) == 80.0, "the host's pv");
    printf("%s\n", failures == 0 ? "loader host: all checks passed" : "loader host: checks failed");
    return failures == 0 ? 0 : 1;
}
