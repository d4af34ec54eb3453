/* What the library answers, called through the resolved pointers of a freshly
 * loaded DLL: the graph store, a search, the via list and the position
 * registry. Every group loads the DLL anew, so it starts from an empty
 * network. */
#include "behaviour_checks.h"

#include <stdint.h>
#include <string.h>

#include "checks.h"
#include "library.h"
/* For its named values only: the functions are resolved by library.c. */
#include "viapath.h"

/* The float nearest to 1e38, widened to double. */
static const double unreached = VIAPATH_UNREACHED;

typedef struct LinkRow {
    int linkId, nodeA, nodeB;
    double length;
    int direction;
    unsigned char stored; /* expected InsLink result */
} LinkRow;

typedef struct LinkQuery {
    int nodeA, nodeB, direction, expected;
} LinkQuery;

typedef struct GraphCase {
    const char *name;
    int linkCount;
    LinkRow links[3];
    int queryCount;
    LinkQuery queries[6];
    int absentCount;
    int absent[3]; /* ids that must not be nodes afterwards */
} GraphCase;

static const GraphCase graphCases[] = {
    {"direction 2 is refused", 1, {{7, 1, 2, 3.0, 2, 0}},
     3, {{1, 2, 1, -1}, {2, 1, -1, -1}, {1, 2, 0, -1}}, 2, {1, 2}},
    {"one-way link, direction 1", 1, {{7, 1, 2, 3.0, 1, 1}},
     6, {{1, 2, 1, 7}, {2, 1, 1, -1}, {2, 1, -1, 7}, {1, 2, -1, -1}, {1, 2, 0, -1}, {1, 2, 5, -1}},
     0, {0}},
    {"one-way link, direction -1", 1, {{7, 1, 2, 3.0, -1, 1}},
     4, {{2, 1, 1, 7}, {1, 2, 1, -1}, {1, 2, -1, 7}, {2, 1, -1, -1}}, 0, {0}},
    {"two-way link", 1, {{5, 1, 2, 1.0, 0, 1}},
     4, {{1, 2, 1, 5}, {2, 1, 1, 5}, {1, 2, -1, 5}, {2, 1, -1, 5}}, 0, {0}},
    {"newest parallel link wins", 2, {{7, 1, 2, 3.0, 1, 1}, {8, 1, 2, 4.0, 1, 1}},
     2, {{1, 2, 1, 8}, {2, 1, -1, 8}}, 0, {0}},
    {"two-way self-loop", 1, {{9, 4, 4, 1.0, 0, 1}},
     2, {{4, 4, 1, 9}, {4, 4, -1, 9}}, 0, {0}},
    {"lookup of an absent node creates nothing", 1, {{7, 1, 2, 3.0, 1, 1}},
     2, {{99, 1, 1, -1}, {99, 1, -1, -1}}, 1, {99}},
    {"zero and negative ids", 2, {{1, -5, 0, 1.0, 1, 1}, {2, 0, 3, 1.0, 1, 1}},
     3, {{-5, 0, 1, 1}, {0, 3, 1, 2}, {3, 0, -1, 2}}, 0, {0}},
};

static void runGraphCase(const GraphCase *c) {
    beginGroup(c->name);
    Library lib;
    if (!openLibrary(&lib)) return;
    for (int k = 0; k < c->linkCount; ++k) {
        const LinkRow *r = &c->links[k];
        CHECK_INT(lib.InsLink(r->linkId, r->nodeA, r->nodeB, r->length, r->direction), r->stored);
    }
    for (int k = 0; k < c->queryCount; ++k) {
        const LinkQuery *q = &c->queries[k];
        CHECK_INT(lib.LinkID(q->nodeA, q->nodeB, q->direction), q->expected);
    }
    for (int k = 0; k < c->absentCount; ++k) {
        CHECK_INT(lib.pi(c->absent[k], 1), -2);
        CHECK_INT(lib.pi(c->absent[k], -1), -2);
        CHECK_DOUBLE(lib.pv(c->absent[k], 1), -1.0);
        CHECK_INT(lib.stp(c->absent[k]), 0);
    }
    closeLibrary(&lib);
}

static void runFreshStateChecks(void) {
    beginGroup("fresh load and reload");
    Library lib;
    if (!openLibrary(&lib)) return;
    CHECK_INT(lib.stp(1), 0);
    CHECK_INT(lib.LinkID(1, 2, 1), -1);
    CHECK_INT(lib.pi(5, 1), -2);
    CHECK_INT(lib.pi(5, -1), -2);
    CHECK_INT(lib.pi(5, 0), -2);
    CHECK_DOUBLE(lib.pv(5, 1), -1.0);
    CHECK_DOUBLE(lib.pv(5, 0), -1.0);
    CHECK_INT(lib.pi(0, 0), 0);
    CHECK_INT(lib.pi(0, 1), -1);
    CHECK_DOUBLE(lib.pv(0, 0), -1.0);
    CHECK_DOUBLE(lib.pv(0, 2), -1.0);
    /* Nodes that no search has visited yet report a new record's values. */
    CHECK_INT(lib.InsLink(7, 1, 2, 3.0, 1), 1);
    CHECK_INT(lib.pi(2, 1), -1);
    CHECK_DOUBLE(lib.pv(2, 1), 0.0);
    CHECK_DOUBLE(lib.pv(2, -1), 0.0);
    CHECK_INT(lib.PosToID(3.0, 4.0), 1);
    CHECK_INT(lib.PosToID(5.0, 6.0), 2);
    closeLibrary(&lib);

    /* Unloading drops the network and the registry. */
    if (!openLibrary(&lib)) return;
    CHECK_INT(lib.LinkID(1, 2, 1), -1);
    CHECK_INT(lib.stp(1), 0);
    CHECK_INT(lib.PosToID(5.0, 6.0), 1);
    closeLibrary(&lib);
}

static void runSearchChecks(void) {
    beginGroup("search distances");
    Library lib;
    if (!openLibrary(&lib)) return;
    static const LinkRow links[] = {
        {1, 1, 2, 0.1, 1, 1},        {2, 2, 3, 0.2, 1, 1}, {3, 1, 5, 16777217.0, 1, 1},
        {4, 1, 6, 100000000.0, 1, 1}, {5, 6, 7, 1.0, 1, 1}, {6, 8, 1, 1.0, 1, 1},
    };
    for (size_t k = 0; k < sizeof links / sizeof links[0]; ++k)
        CHECK_INT(lib.InsLink(links[k].linkId, links[k].nodeA, links[k].nodeB, links[k].length,
                              links[k].direction),
                  1);
    CHECK_INT(lib.stp(1), 1);
    CHECK_INT(lib.pi(1, 1), 1);
    CHECK_DOUBLE(lib.pv(1, 1), 0.0);
    CHECK_INT(lib.pi(2, 1), 1);
    CHECK_DOUBLE(lib.pv(2, 1), 0.100000001490116119384765625);
    CHECK_DOUBLE(lib.pv(2, 1), asStoredFloat(0.1));
    CHECK_INT(lib.pi(3, 1), 2);
    /* float 0.1 + float 0.2 summed in single precision (in double: 0.30000000447...) */
    CHECK_DOUBLE(lib.pv(3, 1), 0.300000011920928955078125);
    CHECK_DOUBLE(lib.pv(5, 1), 16777216.0);
    /* 1e8 + 1 is 1e8 in single precision */
    CHECK_INT(lib.pi(7, 1), 6);
    CHECK_DOUBLE(lib.pv(7, 1), 100000000.0);
    /* node 8 only leads to 1 */
    CHECK_INT(lib.pi(8, 1), -1);
    CHECK_DOUBLE(lib.pv(8, 1), unreached);
    CHECK_INT(floatBits(lib.pv(8, 1)), 0x7E967699);
    /* other modes and the reserved forms */
    CHECK_INT(lib.pi(2, 2), -2);
    CHECK_INT(lib.pi(2, -5), -2);
    CHECK_DOUBLE(lib.pv(2, 2), -1.0);
    CHECK_INT(lib.pi(0, -1), -2);
    CHECK_DOUBLE(lib.pv(0, -1), -1.0);

    /* A node added after the search reports a new record's values; the others
     * keep the search's results. */
    CHECK_INT(lib.InsLink(7, 2, 9, 1.0, 1), 1);
    CHECK_INT(lib.pi(9, 1), -1);
    CHECK_DOUBLE(lib.pv(9, 1), 0.0);
    CHECK_DOUBLE(lib.pv(3, 1), 0.300000011920928955078125);
    closeLibrary(&lib);
}

typedef struct ViaEntry {
    int node;
    double total;
} ViaEntry;

/* The whole list must be exactly `expected`, read by position. */
static void checkViaList(const Library *lib, const ViaEntry *expected, int count) {
    CHECK_INT(lib->pi(0, 0), count);
    for (int k = 1; k <= count; ++k) {
        CHECK_INT(lib->pi(0, k), expected[k - 1].node);
        CHECK_DOUBLE(lib->pv(0, k), expected[k - 1].total);
        CHECK_INT(lib->pi(expected[k - 1].node, 0), k);
    }
    CHECK_INT(lib->pi(0, count + 1), -1);
    CHECK_DOUBLE(lib->pv(0, count + 1), -1.0);
    CHECK_DOUBLE(lib->pv(0, 0), count > 0 ? expected[count - 1].total : -1.0);
}

static void runViaListChecks(void) {
    beginGroup("via list, one shortest route");
    Library lib;
    if (!openLibrary(&lib)) return;
    CHECK_INT(lib.InsLink(1, 1, 2, 1.0, 1), 1);
    CHECK_INT(lib.InsLink(2, 2, 3, 1.0, 1), 1);
    CHECK_INT(lib.InsLink(3, 1, 4, 2.0, 1), 1);
    CHECK_INT(lib.InsLink(4, 4, 3, 2.0, 1), 1);
    static const ViaEntry afterTrim[] = {{3, 2.0}, {4, 4.0}};
    CHECK_INT(lib.stps(1, 3), 1);
    checkViaList(&lib, afterTrim, 2);
    CHECK_INT(lib.pi(1, 0), -1); /* trimmed away */
    CHECK_INT(lib.pi(2, 0), -1);
    CHECK_INT(lib.pi(3, 1), 2);
    CHECK_INT(lib.pi(2, -1), 3);
    CHECK_INT(lib.pi(3, -1), 3);
    CHECK_DOUBLE(lib.pv(2, -1), 1.0);
    CHECK_DOUBLE(lib.pv(4, 0), 4.0);

    /* A dead end hanging off the route by a two-way link is not listed. */
    CHECK_INT(lib.InsLink(5, 2, 5, 1.0, 0), 1);
    CHECK_INT(lib.stps(1, 3), 1);
    checkViaList(&lib, afterTrim, 2);
    CHECK_INT(lib.pi(5, 0), -1);

    /* Failed calls leave the list readable. */
    CHECK_INT(lib.stps(1, 99), 0);
    CHECK_INT(lib.stps(99, 3), 0);
    checkViaList(&lib, afterTrim, 2);
    closeLibrary(&lib);

    beginGroup("via list, two equally short routes");
    if (!openLibrary(&lib)) return;
    CHECK_INT(lib.InsLink(1, -5, 3, 1.0, 1), 1);
    CHECK_INT(lib.InsLink(2, 3, 7, 1.0, 1), 1);
    CHECK_INT(lib.InsLink(3, -5, 8, 1.0, 1), 1);
    CHECK_INT(lib.InsLink(4, 8, 7, 1.0, 1), 1);
    CHECK_INT(lib.stps(-5, 7), 1);
    static const ViaEntry tied[] = {{7, 2.0}, {8, 2.0}};
    checkViaList(&lib, tied, 2);
    CHECK_INT(lib.pi(7, 1), 8); /* -5's later link is scanned first */
    closeLibrary(&lib);
}

static double doubleFromBits(uint64_t bits) {
    double x;
    memcpy(&x, &bits, sizeof x);
    return x;
}

static void runPositionChecks(void) {
    beginGroup("position ids");
    Library lib;
    if (!openLibrary(&lib)) return;
    const double quietNan = doubleFromBits(0x7FF8000000000000ull);
    const double otherNan = doubleFromBits(0xFFF0000000000123ull);
    static const struct {
        double x, y;
        int id;
    } rows[] = {
        {1.5, 2.5, 1},  {1.5, 2.5, 1},   {2.5, 1.5, 2},      {-0.0, 0.0, 3}, {0.0, 0.0, 3},
        {0.0, -0.0, 3}, {-0.0, -0.0, 3}, {-1e300, 1e-300, 4}, {1.5, 2.5, 1},
    };
    for (size_t k = 0; k < sizeof rows / sizeof rows[0]; ++k)
        CHECK_INT(lib.PosToID(rows[k].x, rows[k].y), rows[k].id);
    /* every NaN is one and the same value */
    CHECK_INT(lib.PosToID(quietNan, 1.0), 5);
    CHECK_INT(lib.PosToID(otherNan, 1.0), 5);
    CHECK_INT(lib.PosToID(1.0, otherNan), 6);
    CHECK_INT(lib.PosToID(1.0, quietNan), 6);
    closeLibrary(&lib);
}

static DWORD WINAPI idleThread(LPVOID unused) {
    (void)unused;
    return 0;
}

/* Thread attach and detach notifications reach the DLL between calls; they
 * must not change any result. */
static void runThreadNotificationChecks(void) {
    beginGroup("thread attach between calls");
    Library lib;
    if (!openLibrary(&lib)) return;
    CHECK_INT(lib.InsLink(1, 1, 2, 1.5, 0), 1);
    CHECK_INT(lib.InsLink(2, 2, 3, 2.5, 1), 1);
    CHECK_INT(lib.stps(1, 3), 1);
    const int before[] = {lib.pi(3, 1), lib.pi(1, -1), lib.pi(0, 0), lib.pi(0, 1)};
    const double distances[] = {lib.pv(3, 1), lib.pv(1, -1), lib.pv(2, 0), lib.pv(0, 1)};
    for (int k = 0; k < 4; ++k) {
        HANDLE t = CreateThread(NULL, 0, idleThread, NULL, 0, NULL);
        CHECK(t != NULL);
        if (t == NULL) break;
        CHECK_INT(WaitForSingleObject(t, 10000), WAIT_OBJECT_0);
        CloseHandle(t);
    }
    const int after[] = {lib.pi(3, 1), lib.pi(1, -1), lib.pi(0, 0), lib.pi(0, 1)};
    const double distancesAfter[] = {lib.pv(3, 1), lib.pv(1, -1), lib.pv(2, 0), lib.pv(0, 1)};
    for (int k = 0; k < 4; ++k) {
        CHECK_INT(after[k], before[k]);
        CHECK_DOUBLE(distancesAfter[k], distances[k]);
    }
    /* and a search after them still works */
    CHECK_INT(lib.stp(1), 1);
    CHECK_DOUBLE(lib.pv(3, 1), 4.0);
    closeLibrary(&lib);
}

void runBehaviourChecks(void) {
    runFreshStateChecks();
    for (size_t k = 0; k < sizeof graphCases / sizeof graphCases[0]; ++k)
        runGraphCase(&graphCases[k]);
    runSearchChecks();
    runViaListChecks();
    runPositionChecks();
    runThreadNotificationChecks();
}
