#include "abi_checks.h"

#include <stdio.h>
#include <string.h>

#include "call_thunks.h"
#include "checks.h"
#include "library.h"
/* For its named values only: the functions are resolved by library.c. */
#include "viapath.h"
#if defined(__i386__)
#include "typed_call_loop.h"
#define DOUBLE_RESULT_PLACE "st(0)"
#else
#define DOUBLE_RESULT_PLACE "XMM0"
#endif

enum { batchCalls = 5000 };

/* The arguments of a call as the thunk passes them: 32-bit x86 stack words
 * (ints and pointers one, doubles two, low word first, as they lie in memory)
 * or x86-64 argument slots (one each). */
typedef struct Words {
    ArgWord w[MAX_ARG_WORDS];
    int count;
} Words;

static void addInt(Words *a, int32_t v) { a->w[a->count++] = (uint32_t)v; }

static void addDouble(Words *a, double v) {
    memcpy(&a->w[a->count], &v, sizeof v);
    a->count += ARG_WORDS_PER_DOUBLE;
}

static BatchResult batch(const void *fn, const Words *a, int calls, int x87Result) {
    BatchResult r;
    memset(&r, 0, sizeof r);
    /* room for a callee that pops its own arguments on every call */
    const int pad = calls * (int)sizeof(ArgWord) * a->count + 256;
    callBatch(fn, a->w, a->count, calls, pad, x87Result, &r);
    return r;
}

static int x87Top(uint16_t fsw) { return (fsw >> 11) & 7; }

static Words insLinkWords(int linkId, int a, int b, double length, int direction) {
    Words w = {{0}, 0};
    addInt(&w, linkId);
    addInt(&w, a);
    addInt(&w, b);
    addDouble(&w, length);
    addInt(&w, direction);
    return w;
}

static Words intWords(int n, const int *v) {
    Words w = {{0}, 0};
    for (int k = 0; k < n; ++k) addInt(&w, v[k]);
    return w;
}

#if defined(__i386__)
/* A callee with InsLink's arguments that removes them itself, and a
 * caller-cleans twin: the ESP checks must tell them apart. (x86-64 Windows
 * has one convention, in which the caller always cleans.) */
__attribute__((stdcall, noinline)) static unsigned char calleeCleans(int a, int b, int c,
                                                                     double d, int e) {
    return (unsigned char)(a + b + c + (int)d + e > 0);
}
__attribute__((noinline)) static unsigned char callerCleans(int a, int b, int c, double d, int e) {
    return (unsigned char)(a + b + c + (int)d + e > 0);
}

static void runEspDetectionSelfCheck(void) {
    beginGroup("ESP check notices a callee that removes its arguments");
    const Words w = insLinkWords(1, 2, 3, 4.0, 5);
    CHECK_INT(batch((const void *)callerCleans, &w, 1000, 0).spDrift, 0);
    CHECK_INT(batch((const void *)calleeCleans, &w, 1000, 0).spDrift, 1000 * 24);
    CHECK_INT(espDriftOfOneCall(callerCleans), 0);
    CHECK_INT(espDriftOfOneCall((InsLinkFn)(void *)calleeCleans), 24);
}
#endif

/* A boolean is AL only: a reader of the whole register would see junk. */
static void runByteReadSelfCheck(void) {
    beginGroup("boolean results read as one byte");
    unsigned char (*asByte)(void) = dirtyFalse;
    CHECK_INT(asByte(), 0);
    asByte = dirtyTrue;
    CHECK_INT(asByte(), 1);
    int (*asInt)(void) = (int (*)(void))(void *)dirtyFalse;
    CHECK(asInt() != 0); /* what a 32-bit read of a false result may give */
}

static void checkBooleanResult(const void *fn, const Words *w, unsigned char expected,
                               const char *what) {
    const BatchResult r = batch(fn, w, 1, 0);
    const unsigned al = r.lastAx & 0xFFu;
    if (al != expected)
        printf("  %s: AL is %u (whole register 0x%llx), expected %u\n", what, al,
               (unsigned long long)r.lastAx, expected);
    CHECK_INT(al, expected);
}

static void runBooleanChecks(const Library *lib) {
    beginGroup("one-byte boolean results of the DLL");
    /* through the typed pointers: exactly 0 and 1 */
    CHECK_INT(lib->InsLink(1, 1, 2, 1.0, 2), 0);
    CHECK_INT(lib->InsLink(1, 1, 2, 1.0, 1), 1);
    CHECK_INT(lib->stp(1), 1);
    CHECK_INT(lib->stp(77), 0);
    CHECK_INT(lib->stps(1, 2), 1);
    CHECK_INT(lib->stps(1, 77), 0);
    /* through the hand-written caller: AL alone carries the answer */
    const Words badLink = insLinkWords(2, 1, 2, 1.0, 7);
    const Words goodLink = insLinkWords(2, 2, 3, 1.0, 1);
    const int present[] = {1}, absent[] = {77}, pair[] = {1, 3}, badPair[] = {77, 3};
    const Words presentW = intWords(1, present), absentW = intWords(1, absent);
    const Words pairW = intWords(2, pair), badPairW = intWords(2, badPair);
    checkBooleanResult((const void *)lib->InsLink, &badLink, 0, "InsLink direction 7");
    checkBooleanResult((const void *)lib->InsLink, &goodLink, 1, "InsLink direction 1");
    checkBooleanResult((const void *)lib->stp, &presentW, 1, "stp(1)");
    checkBooleanResult((const void *)lib->stp, &absentW, 0, "stp(77)");
    checkBooleanResult((const void *)lib->stps, &pairW, 1, "stps(1, 3)");
    checkBooleanResult((const void *)lib->stps, &badPairW, 0, "stps(77, 3)");
}

typedef struct PvCase {
    int node, mode;
    double expected;
} PvCase;

static void runDoubleResultChecks(const Library *lib) {
    beginGroup("pv returns its double in " DOUBLE_RESULT_PLACE);
    /* 1 -> 2 (0.1) -> 3 (2.5); 4 only leads to 1 */
    CHECK_INT(lib->InsLink(1, 1, 2, 0.1, 1), 1);
    CHECK_INT(lib->InsLink(2, 2, 3, 2.5, 1), 1);
    CHECK_INT(lib->InsLink(3, 4, 1, 1.0, 1), 1);
    CHECK_INT(lib->stps(1, 3), 1);
    const double tenth = asStoredFloat(0.1);
    const PvCase cases[] = {
        {1, 1, 0.0},
        {2, 1, tenth},
        {3, 1, asStoredFloat(tenth + 2.5)},
        {4, 1, VIAPATH_UNREACHED},
        {2, -1, 2.5},
        {2, 0, tenth + 2.5}, /* summed in double, not narrowed */
        {99, 1, -1.0},
        {2, 7, -1.0},
        {0, -3, -1.0},
        {0, 40, -1.0},
    };
    for (size_t k = 0; k < sizeof cases / sizeof cases[0]; ++k) {
        const PvCase *c = &cases[k];
        CHECK_DOUBLE(lib->pv(c->node, c->mode), c->expected);
        const int args[] = {c->node, c->mode};
        const Words w = intWords(2, args);
        const BatchResult r = batch((const void *)lib->pv, &w, 1, 1);
        CHECK_DOUBLE(r.lastDouble, c->expected);
        /* i386: exactly one value pushed onto the x87 stack; x86-64: none */
        CHECK_INT((x87Top(r.fswBefore) - x87Top(r.fswAfter)) & 7, X87_PUSHES_OF_DOUBLE_RESULT);
        CHECK_INT(r.spDrift, 0);
    }
}

/* Every callable export, thousands of times, through the hand-written
 * caller: the stack pointer must end where it started. */
static void runCallerCleansChecks(const Library *lib) {
    beginGroup("caller removes the arguments");
    CHECK_INT(lib->InsLink(1, 10, 11, 1.5, 1), 1);
    CHECK_INT(lib->InsLink(2, 11, 12, 2.5, 0), 1);
    const int id = lib->PosToID(1.25, -3.5);

    const Words link = insLinkWords(50, 20, 21, 0.75, 0);
    const Words refused = insLinkWords(51, 20, 21, 0.75, 3);
    const int source[] = {10}, ends[] = {10, 12}, node[] = {12, 1}, nodes3[] = {10, 11, 1};
    const Words sourceW = intWords(1, source), endsW = intWords(2, ends);
    const Words nodeW = intWords(2, node), linkW = intWords(3, nodes3);
    Words pos = {{0}, 0};
    addDouble(&pos, 1.25);
    addDouble(&pos, -3.5);

    BatchResult r = batch((const void *)lib->InsLink, &link, batchCalls, 0);
    CHECK_INT(r.spDrift, 0);
    CHECK_INT(r.lastAx & 0xFF, 1);
    CHECK_INT(lib->LinkID(21, 20, 1), 50);
    r = batch((const void *)lib->InsLink, &refused, batchCalls, 0);
    CHECK_INT(r.spDrift, 0);
    CHECK_INT(r.lastAx & 0xFF, 0);
    r = batch((const void *)lib->stp, &sourceW, batchCalls, 0);
    CHECK_INT(r.spDrift, 0);
    CHECK_INT(r.lastAx & 0xFF, 1);
    r = batch((const void *)lib->stps, &endsW, batchCalls, 0);
    CHECK_INT(r.spDrift, 0);
    CHECK_INT(r.lastAx & 0xFF, 1);
    r = batch((const void *)lib->pi, &nodeW, batchCalls, 0);
    CHECK_INT(r.spDrift, 0);
    CHECK_INT((int32_t)r.lastAx, 11);
    r = batch((const void *)lib->pv, &nodeW, batchCalls, 1);
    CHECK_INT(r.spDrift, 0);
    CHECK_DOUBLE(r.lastDouble, 4.0);
    r = batch((const void *)lib->LinkID, &linkW, batchCalls, 0);
    CHECK_INT(r.spDrift, 0);
    CHECK_INT((int32_t)r.lastAx, 1);
    r = batch((const void *)lib->PosToID, &pos, batchCalls, 0);
    CHECK_INT(r.spDrift, 0);
    CHECK_INT((int32_t)r.lastAx, id);
}

#if defined(__i386__)
/* The same through ordinary compiled calls, as a C host makes them. */
static void runTypedLoopCheck(const Library *lib) {
    beginGroup("caller removes the arguments, compiled calls");
    const int rounds = 3000;
    double sum = 0.0;
    CHECK_INT(espDriftOfTypedCalls(lib, rounds, &sum), 0);
    /* per round: InsLink, stp, stps 1 each; pi 600; pv 0.5; LinkID the newest
     * link id; PosToID one of eight fresh pairs (ids 1 to 8) */
    double expected = 0.0;
    for (int k = 0; k < rounds; ++k) expected += 3 + 600 + 0.5 + (1000 + k) + ((k & 7) + 1);
    CHECK_DOUBLE(sum, expected);
}
#endif

int runCallingConventionProbe(void) {
    beginGroup("calling convention probe");
    Library lib;
    if (!openLibrary(&lib)) return 0;
    const Words refused = insLinkWords(1, 1, 2, 1.0, 9);
    const int one[] = {1}, two[] = {1, 2}, three[] = {1, 2, 1};
    const Words oneW = intWords(1, one), twoW = intWords(2, two), threeW = intWords(3, three);
    Words pos = {{0}, 0};
    addDouble(&pos, 0.5);
    addDouble(&pos, 0.5);
    const struct {
        const char *name;
        const void *fn;
        const Words *words;
        int x87Result;
    } probes[] = {
        {"InsLink", (const void *)lib.InsLink, &refused, 0},
        {"stp", (const void *)lib.stp, &oneW, 0},
        {"stps", (const void *)lib.stps, &twoW, 0},
        {"pi", (const void *)lib.pi, &twoW, 0},
        {"pv", (const void *)lib.pv, &twoW, 1},
        {"LinkID", (const void *)lib.LinkID, &threeW, 0},
        {"PosToID", (const void *)lib.PosToID, &pos, 0},
    };
    int safe = 1;
    for (size_t k = 0; k < sizeof probes / sizeof probes[0]; ++k) {
        const BatchResult r = batch(probes[k].fn, probes[k].words, 1, probes[k].x87Result);
        if (r.spDrift != 0)
            printf("  %s removed %d bytes of its caller's arguments\n", probes[k].name,
                   (int)r.spDrift);
        CHECK_INT(r.spDrift, 0);
        safe = safe && r.spDrift == 0;
        if (probes[k].x87Result) {
            const int pushed = (x87Top(r.fswBefore) - x87Top(r.fswAfter)) & 7;
            CHECK_INT(pushed, X87_PUSHES_OF_DOUBLE_RESULT);
            safe = safe && pushed == X87_PUSHES_OF_DOUBLE_RESULT;
        }
    }
    closeLibrary(&lib);
    return safe;
}

void runAbiChecks(void) {
#if defined(__i386__)
    runEspDetectionSelfCheck();
#endif
    runByteReadSelfCheck();
    Library lib;
    if (openLibrary(&lib)) {
        runBooleanChecks(&lib);
        closeLibrary(&lib);
    }
    if (openLibrary(&lib)) {
        runDoubleResultChecks(&lib);
        closeLibrary(&lib);
    }
    if (openLibrary(&lib)) {
        runCallerCleansChecks(&lib);
        closeLibrary(&lib);
    }
#if defined(__i386__)
    if (openLibrary(&lib)) {
        runTypedLoopCheck(&lib);
        closeLibrary(&lib);
    }
#endif
}
