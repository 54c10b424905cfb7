#include "sem_call.h"

#include <stdbool.h>
#include <stddef.h>
#include <stdio.h>
#include <windows.h>

#include "tests/abi/report.h"

/* The stack words the thunk lays out at the call: the shadow space (4 words), the arguments
 * from the fifth on, then canaries up to the end, which the routine must leave alone. */
enum { IMAGE_WORDS = 48, SHADOW_WORDS = 4, KEPT_GPRS = 8, KEPT_XMMS = 10 };

/* What the thunk reads and writes, at fixed offsets (the assembly below names them). */
typedef struct {
    CodeAddress routine;            /* 0 */
    uint64_t registerArgs[4];       /* 8: RCX, RDX, R8, R9 */
    uint64_t ownRsp;                /* 40 */
    uint64_t callRsp;               /* 48: RSP at the call, before the return address */
    uint64_t rspAfter;              /* 56 */
    uint64_t rax;                   /* 64 */
    uint64_t kept[KEPT_GPRS];       /* 72: RBX, RBP, RDI, RSI, R12-R15 after the call */
    uint64_t canary[KEPT_GPRS];     /* 136: what they hold during it */
    uint64_t ownGprs[KEPT_GPRS];    /* 200 */
    uint8_t xmm[KEPT_XMMS][16];     /* 264: XMM6-XMM15 after the call */
    uint8_t xmmCanary[KEPT_XMMS][16]; /* 424 */
    uint8_t ownXmm[KEPT_XMMS][16];  /* 584 */
    uint32_t mxcsrCall;             /* 744 */
    uint32_t mxcsrOwn;              /* 748 */
    uint32_t mxcsrAfter;            /* 752 */
    uint16_t controlCall;           /* 756 */
    uint16_t controlOwn;            /* 758 */
    uint16_t controlAfter;          /* 760 */
    uint16_t unused[3];             /* 762 */
    uint64_t flagsAfter;            /* 768 */
    uint64_t image[IMAGE_WORDS];    /* 776: the stack words at the call */
    uint64_t imageAfter[IMAGE_WORDS]; /* 1160 */
} ThunkState;
_Static_assert(offsetof(ThunkState, ownRsp) == 40 && offsetof(ThunkState, kept) == 72 &&
               offsetof(ThunkState, canary) == 136 && offsetof(ThunkState, ownGprs) == 200 &&
               offsetof(ThunkState, xmm) == 264 && offsetof(ThunkState, xmmCanary) == 424 &&
               offsetof(ThunkState, ownXmm) == 584 && offsetof(ThunkState, mxcsrCall) == 744 &&
               offsetof(ThunkState, controlCall) == 756 && offsetof(ThunkState, flagsAfter) == 768 &&
               offsetof(ThunkState, image) == 776 && offsetof(ThunkState, imageAfter) == 1160,
               "the thunk's offsets");

/* External, so that the compiler takes the thunk's call as reading and writing it. */
extern ThunkState semThunkState __asm__("sem_thunk_state");
ThunkState semThunkState;
void semThunk(void) __asm__("sem_thunk");

static const char* const keptNames[KEPT_GPRS] = {"RBX", "RBP", "RDI", "RSI", "R12", "R13", "R14", "R15"};

/* The call under way, for the crash report. */
static const char* volatile currentCall = NULL;

static void reportCrash(const EXCEPTION_RECORD* r) {
    report_fault("%s: exception 0x%08lX at address %p", currentCall != NULL ? currentCall : "(the loader itself)",
                 (unsigned long)r->ExceptionCode, r->ExceptionAddress);
    report_finish();
    fflush(stdout);
    ExitProcess(3);
}

static bool isFatal(DWORD code) {
    switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_PRIV_INSTRUCTION:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_OVERFLOW:
    case EXCEPTION_STACK_OVERFLOW:
    case EXCEPTION_IN_PAGE_ERROR:
    case EXCEPTION_DATATYPE_MISALIGNMENT:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_FLT_OVERFLOW:
        return true;
    default:
        return false;
    }
}

/* First in line, before any frame is unwound: the thunk's frames carry no unwind data, so the
 * frame-based search could not get past them. Only faults inside a module's call are taken
 * here; anything else goes on to the ordinary handlers. */
static LONG WINAPI vectoredHandler(EXCEPTION_POINTERS* e) {
    if (currentCall != NULL && isFatal(e->ExceptionRecord->ExceptionCode)) reportCrash(e->ExceptionRecord);
    return EXCEPTION_CONTINUE_SEARCH;
}

static LONG WINAPI unhandledFilter(EXCEPTION_POINTERS* e) {
    reportCrash(e->ExceptionRecord);
    return EXCEPTION_EXECUTE_HANDLER;
}

void sem_call_watch_crashes(void) {
    AddVectoredExceptionHandler(1, vectoredHandler);
    SetUnhandledExceptionFilter(unhandledFilter);
}

uint32_t sem_mxcsr(uint32_t word) {
    uint32_t old;
    __asm__ volatile("stmxcsr %0\n\tldmxcsr %1" : "=m"(old) : "m"(word));
    return old;
}

/* Values no pointer or small number takes, different in every register and every half, so
 * that a routine that reads one or swaps two shows. */
static void fillCanaries(void) {
    for (int r = 0; r < KEPT_GPRS; ++r) semThunkState.canary[r] = 0xC0DE0000B0B0F000ull + 0x0101010101ull * (uint64_t)(r + 1);
    for (int x = 0; x < KEPT_XMMS; ++x)
        for (int b = 0; b < 16; ++b) semThunkState.xmmCanary[x][b] = (uint8_t)(0x5A + 17 * x + 3 * b);
}

uint64_t sem_call(const char* what, CodeAddress routine, uint32_t mxcsr, int count, const uint64_t* args) {
    if (count < 1 || count > SEM_CALL_MAX_ARGS) {
        report_fault("%s: the loader passes 1 to %d arguments", what, SEM_CALL_MAX_ARGS);
        return 0;
    }
    fillCanaries();
    ThunkState* s = &semThunkState;
    s->routine = routine;
    for (int k = 0; k < 4; ++k) s->registerArgs[k] = k < count ? args[k] : 0xBADBADBADBADBAD0ull + (uint64_t)k;
    /* The shadow space holds garbage the routine may overwrite; its arguments from the fifth
     * on follow; the words above are the caller's. */
    const int ownedWords = count > SHADOW_WORDS ? count : SHADOW_WORDS;
    for (int k = 0; k < IMAGE_WORDS; ++k)
        s->image[k] = k >= SHADOW_WORDS && k < count ? args[k] : 0x57AC57AC00000000ull + (uint64_t)k;
    s->mxcsrCall = mxcsr;
    s->controlCall = X87_HOST_CONTROL_WORD;
    currentCall = what;
    semThunk();
    currentCall = NULL;
    if (s->rspAfter != s->callRsp)
        report_fault("%s: RSP came back moved by %lld bytes", what, (long long)(s->rspAfter - s->callRsp));
    for (int r = 0; r < KEPT_GPRS; ++r)
        if (s->kept[r] != s->canary[r])
            report_fault("%s: %s not preserved (0x%016llX became 0x%016llX)", what, keptNames[r],
                         (unsigned long long)s->canary[r], (unsigned long long)s->kept[r]);
    for (int x = 0; x < KEPT_XMMS; ++x)
        if (memcmp(s->xmm[x], s->xmmCanary[x], 16) != 0) report_fault("%s: XMM%d not preserved", what, x + 6);
    /* MXCSR's control bits only: its low six bits are sticky exception flags, which any
     * arithmetic may raise. */
    if ((s->mxcsrAfter & ~0x3Fu) != (s->mxcsrCall & ~0x3Fu))
        report_fault("%s: MXCSR's control bits came back as 0x%04X, not 0x%04X", what,
                     (unsigned)(s->mxcsrAfter & ~0x3Fu), (unsigned)(s->mxcsrCall & ~0x3Fu));
    if (s->controlAfter != s->controlCall)
        report_fault("%s: the x87 control word came back as 0x%04X, not 0x%04X", what, s->controlAfter, s->controlCall);
    if ((s->flagsAfter & 0x400u) != 0) report_fault("%s: the direction flag came back set", what);
    for (int k = ownedWords; k < IMAGE_WORDS; ++k)
        if (s->imageAfter[k] != s->image[k]) {
            report_fault("%s: wrote the caller's stack at RSP+%d, above its shadow space and arguments", what, 8 * k);
            break;
        }
    return s->rax;
}

/* The thunk: saves the program's kept registers, control words and RSP, lays the stack image
 * out 4 KiB below the current top (16-byte aligned), loads the registers' canaries and garbage
 * and the call's control words, and calls; then notes what came back, copies the stack image
 * back, and returns on the program's own stack, whatever the routine did to RSP. */
#define STR(x) #x
#define XSTR(x) STR(x)
#define S(offset) "sem_thunk_state+" #offset "(%rip)"
#define SAVE_XMM(n, base) "    movdqu %xmm" #n ", sem_thunk_state+" XSTR(base) "(%rip)\n"
#define LOAD_XMM(n, base) "    movdqu sem_thunk_state+" XSTR(base) "(%rip), %xmm" #n "\n"
#define XMM_BLOCK(OP, a) \
    OP(6, a + 0) OP(7, a + 16) OP(8, a + 32) OP(9, a + 48) OP(10, a + 64) \
    OP(11, a + 80) OP(12, a + 96) OP(13, a + 112) OP(14, a + 128) OP(15, a + 144)

__asm__(
    ".text\n"
    ".globl sem_thunk\n"
    "sem_thunk:\n"
    "    movq %rsp, " S(40) "\n"
    "    movq %rbx, " S(200) "\n"
    "    movq %rbp, " S(208) "\n"
    "    movq %rdi, " S(216) "\n"
    "    movq %rsi, " S(224) "\n"
    "    movq %r12, " S(232) "\n"
    "    movq %r13, " S(240) "\n"
    "    movq %r14, " S(248) "\n"
    "    movq %r15, " S(256) "\n"
    XMM_BLOCK(SAVE_XMM, 584)
    "    stmxcsr " S(748) "\n"
    "    fnstcw " S(758) "\n"
    "    movq %rsp, %rax\n"
    "    subq $4096, %rax\n"
    "    andq $-16, %rax\n"
    "    movq %rax, " S(48) "\n"
    "    cld\n"
    "    leaq " S(776) ", %rsi\n"
    "    movq %rax, %rdi\n"
    "    movl $48, %ecx\n"
    "    rep movsq\n"
    "    movq " S(48) ", %rsp\n"
    "    movq " S(136) ", %rbx\n"
    "    movq " S(144) ", %rbp\n"
    "    movq " S(152) ", %rdi\n"
    "    movq " S(160) ", %rsi\n"
    "    movq " S(168) ", %r12\n"
    "    movq " S(176) ", %r13\n"
    "    movq " S(184) ", %r14\n"
    "    movq " S(192) ", %r15\n"
    XMM_BLOCK(LOAD_XMM, 424)
    "    movq " S(8) ", %rcx\n"
    "    movq " S(16) ", %rdx\n"
    "    movq " S(24) ", %r8\n"
    "    movq " S(32) ", %r9\n"
    "    movabsq $0xDEADBEEFDEADBEEF, %rax\n"
    "    movabsq $0x1010101010101010, %r10\n"
    "    movabsq $0x1111111111111111, %r11\n"
    "    movq %rax, %xmm0\n"
    "    movq %r10, %xmm1\n"
    "    movq %r11, %xmm2\n"
    "    movq %rax, %xmm3\n"
    "    movq %r10, %xmm4\n"
    "    movq %r11, %xmm5\n"
    "    ldmxcsr " S(744) "\n"
    "    fldcw " S(756) "\n"
    "    call *" S(0) "\n"
    "    movq %rsp, " S(56) "\n"
    "    movq %rax, " S(64) "\n"
    "    movq %rbx, " S(72) "\n"
    "    movq %rbp, " S(80) "\n"
    "    movq %rdi, " S(88) "\n"
    "    movq %rsi, " S(96) "\n"
    "    movq %r12, " S(104) "\n"
    "    movq %r13, " S(112) "\n"
    "    movq %r14, " S(120) "\n"
    "    movq %r15, " S(128) "\n"
    XMM_BLOCK(SAVE_XMM, 264)
    "    stmxcsr " S(752) "\n"
    "    fnstcw " S(760) "\n"
    "    movq " S(40) ", %rsp\n"
    "    pushfq\n"
    "    popq %rax\n"
    "    movq %rax, " S(768) "\n"
    "    cld\n"
    "    movq " S(48) ", %rsi\n"
    "    leaq " S(1160) ", %rdi\n"
    "    movl $48, %ecx\n"
    "    rep movsq\n"
    "    ldmxcsr " S(748) "\n"
    "    fldcw " S(758) "\n"
    "    movq " S(200) ", %rbx\n"
    "    movq " S(208) ", %rbp\n"
    "    movq " S(216) ", %rdi\n"
    "    movq " S(224) ", %rsi\n"
    "    movq " S(232) ", %r12\n"
    "    movq " S(240) ", %r13\n"
    "    movq " S(248) ", %r14\n"
    "    movq " S(256) ", %r15\n"
    XMM_BLOCK(LOAD_XMM, 584)
    "    ret\n");
