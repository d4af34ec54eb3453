/* i386 (AT&T syntax, Windows symbol names with a leading underscore). */
#include "call_thunks.h"

#if !defined(__i386__)
#error "call_thunks_i386.c is 32-bit x86 code"
#endif

/* The offsets the code below writes to. */
CHECK_BATCH_RESULT_LAYOUT(4, 8, 16, 18);

__asm__(
    ".text\n"
    ".globl _callBatch\n"
    "_callBatch:\n"
    "    pushl %ebp\n"
    "    pushl %ebx\n"
    "    pushl %esi\n"
    "    pushl %edi\n"
    "    movl %esp, %ebp\n"
    /* 20(%ebp) fn, 24 words, 28 wordCount, 32 count, 36 padBytes, 40 x87Result, 44 out */
    "    movl 36(%ebp), %ecx\n"            /* grow the pad page by page (guard page) */
    "1:  cmpl $4096, %ecx\n"
    "    jb 2f\n"
    "    subl $4096, %esp\n"
    "    orl $0, (%esp)\n"
    "    subl $4096, %ecx\n"
    "    jmp 1b\n"
    "2:  subl %ecx, %esp\n"
    "    andl $-16, %esp\n"
    "    orl $0, (%esp)\n"
    "    movl %esp, %edi\n"                /* ESP at the start of the batch */
    "    movl 32(%ebp), %ebx\n"            /* calls left */
    "3:  testl %ebx, %ebx\n"
    "    jz 7f\n"
    "    movl 44(%ebp), %esi\n"
    "    fnstsw 16(%esi)\n"
    "    movl 28(%ebp), %ecx\n"
    "    movl 24(%ebp), %esi\n"
    "4:  testl %ecx, %ecx\n"               /* push the last word first */
    "    jz 5f\n"
    "    decl %ecx\n"
    "    pushl (%esi,%ecx,4)\n"
    "    jmp 4b\n"
    "5:  call *20(%ebp)\n"
    "    movl 44(%ebp), %esi\n"
    "    movl %eax, 4(%esi)\n"
    "    fnstsw 18(%esi)\n"
    "    movl 28(%ebp), %ecx\n"
    "    leal (%esp,%ecx,4), %esp\n"       /* the caller removes its arguments */
    "    cmpl $0, 40(%ebp)\n"
    "    je 6f\n"
    "    fstpl 8(%esi)\n"
    "6:  decl %ebx\n"
    "    jmp 3b\n"
    "7:  movl %esp, %eax\n"
    "    subl %edi, %eax\n"
    "    movl 44(%ebp), %esi\n"
    "    movl %eax, 0(%esi)\n"
    "    movl %ebp, %esp\n"
    "    popl %edi\n"
    "    popl %esi\n"
    "    popl %ebx\n"
    "    popl %ebp\n"
    "    ret\n"
    "\n"
    ".globl _dirtyFalse\n"
    "_dirtyFalse:\n"
    "    movl $0x12345600, %eax\n"
    "    ret\n"
    ".globl _dirtyTrue\n"
    "_dirtyTrue:\n"
    "    movl $0xABCDEF01, %eax\n"
    "    ret\n");
