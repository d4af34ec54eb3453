/*
 * A check counts itself in checksRun and prints nothing on success. On a mismatch fail() raises
 * checksFailed and prints the start of a line, which the check completes with its own details. It
 * then returns normally, so the group runs on after a failure.
 */
#include "checks.h"

#include <stdio.h>
#include <string.h>

int checksRun = 0;
int checksFailed = 0;
static const char *currentGroup = "";

/* Only the pointer is kept, so the name must stay valid until the next group begins. */
void beginGroup(const char *name) { currentGroup = name; }

static void fail(const char *file, int line) {
    ++checksFailed;
    printf("FAIL [%s] %s:%d: ", currentGroup, file, line);
}

void checkTrue(int ok, const char *what, const char *file, int line) {
    ++checksRun;
    if (ok) return;
    fail(file, line);
    printf("%s\n", what);
}

void checkInt(long long actual, long long expected, const char *what, const char *file,
              int line) {
    ++checksRun;
    if (actual == expected) return;
    fail(file, line);
    printf("%s is %lld, expected %lld\n", what, actual, expected);
}

static uint64_t doubleBits(double x) {
    uint64_t bits;
    memcpy(&bits, &x, sizeof bits);
    return bits;
}

void checkDouble(double actual, double expected, const char *what, const char *file, int line) {
    ++checksRun;
    /* Comparing bits lets a NaN match an identical NaN, which == never does. */
    if (doubleBits(actual) == doubleBits(expected)) return;
    fail(file, line);
    printf("%s is %.17g (0x%016llx), expected %.17g (0x%016llx)\n", what, actual,
           (unsigned long long)doubleBits(actual), expected,
           (unsigned long long)doubleBits(expected));
}

double asStoredFloat(double x) {
    volatile float f = (float)x; /* volatile: no excess precision survives */
    return (double)f;
}

uint32_t floatBits(double x) {
    float f = (float)x;
    uint32_t bits;
    memcpy(&bits, &f, sizeof bits);
    return bits;
}
