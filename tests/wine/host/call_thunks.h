/* Hand-written callers that see what a callee does to the stack and to the
 * x87 register stack, which compiled C cannot observe reliably. */
#ifndef VIAPATH_WINE_CALL_THUNKS_H
#define VIAPATH_WINE_CALL_THUNKS_H

#include <stdint.h>

typedef struct BatchResult {
    int32_t espDrift;     /* bytes ESP moved over the whole batch */
    uint32_t lastEax;     /* EAX after the last call, all 32 bits */
    double lastSt0;       /* st(0) after the last call (x87 results only) */
    uint16_t fswBefore;   /* x87 status word before the last call */
    uint16_t fswAfter;    /* and right after it */
} BatchResult;

/* Calls fn `count` times as a cdecl caller does: pushes words[wordCount-1]
 * .. words[0], calls, then removes wordCount words itself. A caller-cleans
 * callee leaves ESP where it was (drift 0); a callee that removes its own
 * arguments moves it up by 4 * wordCount per call. The batch runs below a
 * pad of padBytes, so such a drift (up to the pad) corrupts nothing, and ESP
 * is restored from a saved register at the end either way. With x87Result
 * set, st(0) is popped after every call (stored for the last one). */
void callBatch(const void *fn, const uint32_t *words, int wordCount, int count, int padBytes,
               int x87Result, BatchResult *out);

/* Return false resp. true in AL with junk in the other 24 bits of EAX. */
unsigned char dirtyFalse(void);
unsigned char dirtyTrue(void);

#endif
