/*
 * Samples ESP before and after compiled cdecl calls and returns the difference, so a callee that
 * pops its own arguments shows as positive drift.
 */
#include "typed_call_loop.h"

static inline unsigned readEsp(void) {
    unsigned esp;
    /* The memory clobber keeps this read from being reordered across the calls being measured. */
    __asm__ volatile("movl %%esp, %0" : "=r"(esp)::"memory");
    return esp;
}

int espDriftOfTypedCalls(const Library *lib, int rounds, double *checksum) {
    double sum = 0.0;
    const unsigned before = readEsp();
    for (int k = 0; k < rounds; ++k) {
        sum += lib->InsLink(1000 + k, 600, 601, 0.5, 1);
        sum += lib->stp(600);
        sum += lib->stps(600, 601);
        sum += lib->pi(601, 1);
        sum += lib->pv(601, 1);
        sum += lib->LinkID(600, 601, 1);
        sum += lib->PosToID(0.25, (double)(k & 7));
    }
    const unsigned after = readEsp();
    *checksum = sum;
    return (int)(after - before);
}

int espDriftOfOneCall(InsLinkFn fn) {
    const unsigned before = readEsp();
    unsigned char r = fn(1, 2, 3, 4.0, 5);
    const unsigned after = readEsp();
    /* Nothing may use the outgoing-argument area after a drifting call; the
     * epilogue restores ESP from the frame pointer. */
    __asm__ volatile("" ::"r"(r));
    /* A callee popping its arguments gives 24: four 4-byte ints plus one 8-byte double. */
    return (int)(after - before);
}
