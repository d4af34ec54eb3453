/* x86-64, Windows x64 convention (AT&T syntax, no underscore before symbol
 * names). The unwind directives let an exception in the callee reach the
 * host's crash report through this frame. */
#include "call_thunks.h"

#if !defined(__x86_64__)
#error "call_thunks_x64.c is x86-64 code"
#endif

/* The offsets the code below writes to. */
CHECK_BATCH_RESULT_LAYOUT(8, 16, 24, 26);
_Static_assert(MAX_ARG_WORDS == 8, "the code below passes eight slots");

__asm__(
    ".text\n"
    ".globl callBatch\n"
    ".def callBatch; .scl 2; .type 32; .endef\n"
    ".seh_proc callBatch\n"
    "callBatch:\n"
    "    pushq %rbp\n"
    "    .seh_pushreg %rbp\n"
    "    pushq %rbx\n"
    "    .seh_pushreg %rbx\n"
    "    pushq %rsi\n"
    "    .seh_pushreg %rsi\n"
    "    pushq %rdi\n"
    "    .seh_pushreg %rdi\n"
    "    pushq %r12\n"
    "    .seh_pushreg %r12\n"
    "    pushq %r13\n"
    "    .seh_pushreg %r13\n"
    "    pushq %r14\n"
    "    .seh_pushreg %r14\n"
    "    pushq %r15\n"
    "    .seh_pushreg %r15\n"
    "    movq %rsp, %rbp\n"
    "    .seh_setframe %rbp, 0\n"
    "    .seh_endprologue\n"
    /* rcx fn, rdx words, r8d wordCount, r9d count; 104(%rbp) padBytes,
     * 112 x87Result (unused: results come in XMM0), 120 out */
    "    movq %rcx, %r12\n"
    "    movq %rdx, %r13\n"
    "    movl %r9d, %r15d\n"
    "    movq 120(%rbp), %rbx\n"
    "    movslq 104(%rbp), %rcx\n"         /* grow the pad page by page (guard page) */
    "1:  cmpq $4096, %rcx\n"
    "    jb 2f\n"
    "    subq $4096, %rsp\n"
    "    orq $0, (%rsp)\n"
    "    subq $4096, %rcx\n"
    "    jmp 1b\n"
    "2:  subq %rcx, %rsp\n"
    "    subq $64, %rsp\n"                 /* home area and four stack slots */
    "    andq $-16, %rsp\n"
    "    orq $0, (%rsp)\n"
    "    movq %rsp, %rdi\n"                /* RSP at the start of the batch */
    "3:  testl %r15d, %r15d\n"
    "    jz 7f\n"
    "    fnstsw 24(%rbx)\n"
    "    movq 32(%r13), %rax\n"            /* slots 4 to 7 above the home area */
    "    movq %rax, 32(%rsp)\n"
    "    movq 40(%r13), %rax\n"
    "    movq %rax, 40(%rsp)\n"
    "    movq 48(%r13), %rax\n"
    "    movq %rax, 48(%rsp)\n"
    "    movq 56(%r13), %rax\n"
    "    movq %rax, 56(%rsp)\n"
    "    movq 0(%r13), %rcx\n"             /* slots 0 to 3: integer and XMM register */
    "    movq %rcx, %xmm0\n"
    "    movq 8(%r13), %rdx\n"
    "    movq %rdx, %xmm1\n"
    "    movq 16(%r13), %r8\n"
    "    movq %r8, %xmm2\n"
    "    movq 24(%r13), %r9\n"
    "    movq %r9, %xmm3\n"
    "    call *%r12\n"
    "    movq %rax, 8(%rbx)\n"
    "    movsd %xmm0, 16(%rbx)\n"
    "    fnstsw 26(%rbx)\n"
    "    decl %r15d\n"
    "    jmp 3b\n"
    "7:  movq %rsp, %rax\n"
    "    subq %rdi, %rax\n"
    "    movl %eax, 0(%rbx)\n"
    "    movq %rbp, %rsp\n"
    "    popq %r15\n"
    "    popq %r14\n"
    "    popq %r13\n"
    "    popq %r12\n"
    "    popq %rdi\n"
    "    popq %rsi\n"
    "    popq %rbx\n"
    "    popq %rbp\n"
    "    ret\n"
    ".seh_endproc\n"
    "\n"
    ".globl dirtyFalse\n"
    "dirtyFalse:\n"
    "    movabsq $0x1234567812345600, %rax\n"
    "    ret\n"
    ".globl dirtyTrue\n"
    "dirtyTrue:\n"
    "    movabsq $0xABCDEF01ABCDEF01, %rax\n"
    "    ret\n");
