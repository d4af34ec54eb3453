/* Uses the installed library: builds a small network and checks a route
 * worked out by hand, and that the headers and the library are of the
 * version expected (argv[1]). Exit status 0 when everything holds. */
#include <stdio.h>
#include <string.h>

#include <viapath.h>
#include <viapath_ext.h>

static int failures = 0;

static void check(int ok, const char* what) {
    if (!ok) {
        printf("FAIL: %s\n", what);
        ++failures;
    }
}

int main(int argc, char** argv) {
    char version[32];
    snprintf(version, sizeof version, "%d.%d.%d", VIAPATH_VERSION_MAJOR, VIAPATH_VERSION_MINOR,
             VIAPATH_VERSION_PATCH);
    check(argc > 1 && strcmp(argv[1], VIAPATH_VERSION_STRING) == 0, "header version string");
    check(strcmp(version, VIAPATH_VERSION_STRING) == 0, "version macros agree with the string");
    check(strcmp(viapath_version(), VIAPATH_VERSION_STRING) == 0, "the library is of the header's version");

    /* 1 -> 2 -> 4 is 2 + 2 = 4; 1 -> 3 -> 4 is 1 + 4 = 5; the direct link 5. */
    check(InsLink(1, 1, 2, 2.0, 1), "InsLink 1");
    check(InsLink(2, 2, 4, 2.0, 1), "InsLink 2");
    check(InsLink(3, 1, 3, 1.0, 1), "InsLink 3");
    check(InsLink(4, 3, 4, 4.0, 1), "InsLink 4");
    check(InsLink(5, 4, 1, 5.0, -1), "InsLink 5 (travels from 1 to 4)");
    check(stp(1), "stp from 1");
    check(pv(4, 1) == 4.0, "distance 1 -> 4 is 4");
    check(pi(4, 1) == 2 && pi(2, 1) == 1, "route 1, 2, 4");
    check(LinkID(2, 4, 1) == 2 && LinkID(1, 2, 1) == 1, "links 1 and 2 on the route");
    check(pv(3, 1) == 1.0, "distance 1 -> 3 is 1");
    check(!stp(99), "no tree from a node that is not in the network");
    if (failures == 0) printf("consumer: route 1 -> 2 -> 4, length %g, viapath %s\n", pv(4, 1),
                              VIAPATH_VERSION_STRING);
    return failures == 0 ? 0 : 1;
}
