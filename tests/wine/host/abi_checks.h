#ifndef VIAPATH_WINE_ABI_CHECKS_H
#define VIAPATH_WINE_ABI_CHECKS_H

/* One call of each export through a caller that survives a wrong calling
 * convention. Returns 0 when ordinary compiled calls would corrupt the stack,
 * so that no further check may run. */
int runCallingConventionProbe(void);

/* One-byte boolean results, pv's double in st(0) (x86-64: XMM0), and calls that
 * leave the caller's stack as it was. */
void runAbiChecks(void);

#endif
