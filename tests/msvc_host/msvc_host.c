/* A Windows host built the way an MSVC project builds one: compiled by clang
 * in MSVC mode, linked by lld-link against viapath.lib (load-time linking
 * through the import library, no LoadLibrary), no C run time. It builds a
 * small network with InsLink, searches it and checks the answers worked out
 * by hand; it prints one line per failed check and exits 0 only when all
 * hold. kernel32 comes through an import library of its own (kernel32.def):
 * no Windows SDK is needed. */
#include "viapath.h"

typedef void *Handle;
__declspec(dllimport) Handle __stdcall GetStdHandle(unsigned long which);
__declspec(dllimport) int __stdcall WriteFile(Handle file, const void *data, unsigned long size,
                                             unsigned long *written, void *overlapped);
__declspec(dllimport) __declspec(noreturn) void __stdcall ExitProcess(unsigned code);

/* MSVC-mode objects that use floating point refer to this symbol, which the
 * C run time would define. */
int _fltused = 1;

static Handle out;
static int checks, failures;

static void say(const char *text) {
    unsigned long length = 0, written;
    while (text[length] != '\0') ++length;
    WriteFile(out, text, length, &written, 0);
}

/* 32-bit arithmetic only: 64-bit division would call helpers of the C run time. */
static void sayInt(long value) {
    char digits[16];
    int at = (int)sizeof digits - 1;
    const int negative = value < 0;
    unsigned long rest = negative ? 0ul - (unsigned long)value : (unsigned long)value;
    digits[at] = '\0';
    do {
        digits[--at] = (char)('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (negative) digits[--at] = '-';
    say(digits + at);
}

/* Counts a check; a failed one starts its line, which the caller ends with
 * what it got and what it expected. */
static int holds(const char *what, int held) {
    ++checks;
    if (held) return 1;
    ++failures;
    say("FAIL ");
    say(what);
    say(": ");
    return 0;
}

static void checkInt(const char *what, long actual, long expected) {
    if (holds(what, actual == expected)) return;
    sayInt(actual);
    say(", expected ");
    sayInt(expected);
    say("\r\n");
}

static void sayThousandths(double value) {
    if (value > 2e6 || value < -2e6) {
        say(value > 0 ? "(beyond 2e6)" : "(below -2e6)");
        return;
    }
    sayInt((long)(value * 1000.0));
}

/* Exact: the answers are sums of floats that are exact in binary. */
static void checkDouble(const char *what, double actual, double expected) {
    if (holds(what, actual == expected)) return;
    sayThousandths(actual);
    say(" thousandths, expected ");
    sayThousandths(expected);
    say("\r\n");
}

/*      4           1
 *  1 ----> 2 ----> 3 <---> 4      (3-4 both ways, 2.5)
 *   \______6______/^       |      (1 -> 3 directly, 6; 1 -> 4 directly, 9;
 *                          v       4 -> 2, 0.5, given as link 2-4 direction -1)
 * From 1: 2 at 4 (link 1), 3 at 5 over 2 (link 2), 4 at 7.5 over 3 (link 4).
 * Node 5 leads to 1 only: unreached. */
static void checkRoutes(void) {
    checkInt("InsLink 1", InsLink(1, 1, 2, 4.0, 1), 1);
    checkInt("InsLink 2", InsLink(2, 2, 3, 1.0, 1), 1);
    checkInt("InsLink 3", InsLink(3, 1, 3, 6.0, 1), 1);
    checkInt("InsLink 4", InsLink(4, 3, 4, 2.5, 0), 1);
    checkInt("InsLink 5", InsLink(5, 1, 4, 9.0, 1), 1);
    checkInt("InsLink 6", InsLink(6, 2, 4, 0.5, -1), 1);
    checkInt("InsLink 7", InsLink(7, 5, 1, 1.0, 1), 1);
    checkInt("InsLink with direction 5 is refused", InsLink(8, 1, 5, 1.0, 5), 0);

    checkInt("stp(99), no such node", stp(99), 0);
    checkInt("stp(1)", stp(1), 1);
    static const struct {
        int node, predecessor;
        double distance;
    } tree[] = {{1, 1, 0.0}, {2, 1, 4.0}, {3, 2, 5.0}, {4, 3, 7.5}};
    for (unsigned k = 0; k < sizeof tree / sizeof tree[0]; ++k) {
        checkInt("pi(n, 1)", pi(tree[k].node, 1), tree[k].predecessor);
        checkDouble("pv(n, 1)", pv(tree[k].node, 1), tree[k].distance);
    }
    checkInt("pi(5, 1), unreached", pi(5, 1), -1);
    checkDouble("pv(5, 1), unreached", pv(5, 1), (double)VIAPATH_UNREACHED);
    checkInt("pi(42, 1), no such node", pi(42, 1), -2);
    checkDouble("pv(42, 1), no such node", pv(42, 1), -1.0);

    checkInt("LinkID(3, 4, 1)", LinkID(3, 4, 1), 4);
    checkInt("LinkID(4, 3, 1)", LinkID(4, 3, 1), 4);
    checkInt("LinkID(2, 4, -1), 4 -> 2 arrives at 2", LinkID(2, 4, -1), 6);
    checkInt("LinkID(2, 4, 1), no such way", LinkID(2, 4, 1), -1);

    checkInt("PosToID, first pair", PosToID(7.25, -1.5), 1);
    checkInt("PosToID, second pair", PosToID(0.0, 3.0), 2);
    checkInt("PosToID, the first again", PosToID(7.25, -1.5), 1);
}

void hostMain(void) {
    out = GetStdHandle((unsigned long)-11); /* STD_OUTPUT_HANDLE */
    checkRoutes();
    sayInt(checks);
    say(" checks, ");
    sayInt(failures);
    say(" failed\r\n");
    ExitProcess(failures == 0 ? 0 : 1);
}
