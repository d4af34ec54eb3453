/* Failure reporting of the Wine test host: every failed check prints one line
 * naming the group, the expression and both values; main() exits non-zero
 * when any check failed. */
#ifndef VIAPATH_WINE_CHECKS_H
#define VIAPATH_WINE_CHECKS_H

#include <stdint.h>

extern int checksRun;
extern int checksFailed;

/* Name of the group that is running, printed with every failure. */
void beginGroup(const char *name);

void checkTrue(int ok, const char *what, const char *file, int line);
void checkInt(long long actual, long long expected, const char *what, const char *file,
              int line);
/* Bit-exact: 0.0 and -0.0 differ, and so does a float widened to double from
 * the double it was rounded from. */
void checkDouble(double actual, double expected, const char *what, const char *file, int line);

#define CHECK(cond) checkTrue((cond) != 0, #cond, __FILE__, __LINE__)
#define CHECK_INT(actual, expected) \
    checkInt((long long)(actual), (long long)(expected), #actual, __FILE__, __LINE__)
#define CHECK_DOUBLE(actual, expected) \
    checkDouble((actual), (expected), #actual, __FILE__, __LINE__)

/* The 32-bit float nearest to the double x, widened back to double: what the
 * library stores for a length x. */
double asStoredFloat(double x);
/* Bit pattern of the float nearest to x. */
uint32_t floatBits(double x);

#endif
