/* Hand-written callers that see what a callee does to the stack, to the
 * result registers and to the x87 register stack, which compiled C cannot
 * observe reliably. One for 32-bit x86 (arguments pushed as stack words), one
 * for x86-64 (the Windows x64 convention: four register slots, then the stack). */
#ifndef VIAPATH_WINE_CALL_THUNKS_H
#define VIAPATH_WINE_CALL_THUNKS_H

#include <stddef.h>
#include <stdint.h>

#if defined(__i386__)
/* One stack word: ints and pointers take one, doubles two (low word first). */
typedef uint32_t ArgWord;
#define ARG_WORDS_PER_DOUBLE 2
/* A double result arrives in st(0), pushed onto the x87 stack. */
#define X87_PUSHES_OF_DOUBLE_RESULT 1
#elif defined(__x86_64__)
/* One argument slot: RCX/XMM0, RDX/XMM1, R8/XMM2, R9/XMM3, then the stack
 * above the 32-byte home area. Every register slot is loaded into both the
 * integer and the XMM register, so that ints and doubles arrive either way. */
typedef uint64_t ArgWord;
#define ARG_WORDS_PER_DOUBLE 1
/* A double result arrives in XMM0; the x87 stack stays untouched. */
#define X87_PUSHES_OF_DOUBLE_RESULT 0
#else
#error "the call thunks are x86 code"
#endif

enum { MAX_ARG_WORDS = 8 };

typedef struct BatchResult {
    int32_t spDrift;      /* bytes the stack pointer moved over the whole batch */
    uintptr_t lastAx;     /* EAX resp. RAX after the last call, every bit */
    double lastDouble;    /* the double result of the last call: st(0) resp. XMM0 */
    uint16_t fswBefore;   /* x87 status word before the last call */
    uint16_t fswAfter;    /* and right after it */
} BatchResult;

/* The thunks write the fields at these byte offsets. */
#define CHECK_BATCH_RESULT_LAYOUT(ax, dbl, before, after)                              \
    _Static_assert(offsetof(BatchResult, lastAx) == (ax) &&                             \
                       offsetof(BatchResult, lastDouble) == (dbl) &&                    \
                       offsetof(BatchResult, fswBefore) == (before) &&                  \
                       offsetof(BatchResult, fswAfter) == (after),                      \
                   "BatchResult layout")

/* Calls fn `count` times as the platform's C caller does (i386: pushes
 * words[wordCount-1] .. words[0], calls, then removes wordCount words itself;
 * x86-64: words[0..3] in registers, the rest on the stack). A callee that
 * keeps the convention leaves the stack pointer where it was (drift 0); an
 * i386 callee that removes its own arguments moves it up by 4 * wordCount per
 * call. The batch runs below a pad of padBytes, so such a drift (up to the
 * pad) corrupts nothing, and the stack pointer is restored from a saved
 * register at the end either way. With x87Result set on i386, st(0) is popped
 * after every call (stored for the last one). */
void callBatch(const void *fn, const ArgWord *words, int wordCount, int count, int padBytes,
               int x87Result, BatchResult *out);

/* Return false resp. true in AL with junk in the other bits of EAX/RAX. */
unsigned char dirtyFalse(void);
unsigned char dirtyTrue(void);

#endif
