#include "abi_call.h"

#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>

#include "report.h"

/* What the thunk reads and writes, at fixed offsets (the assembly below names them). */
typedef struct {
    CodeAddress routine;     /* 0 */
    uint32_t count;          /* 4 */
    const uint32_t* args;    /* 8 */
    uint32_t ownEsp;         /* 12 */
    uint32_t expectedEsp;    /* 16: after the pushes */
    uint32_t espAfter;       /* 20 */
    uint32_t eax;            /* 24 */
    uint32_t kept[4];        /* 28: EBX, ESI, EDI, EBP after the call */
    uint16_t hostileControl; /* 44 */
    uint16_t ownControl;     /* 46 */
    uint16_t controlAfter;   /* 48 */
    uint16_t unused;         /* 50 */
    uint32_t mxcsrBefore;    /* 52 */
    uint32_t mxcsrAfter;     /* 56 */
    uint32_t hostileMxcsr;   /* 60 */
    uint32_t ownMxcsr;       /* 64 */
} ThunkState;
_Static_assert(offsetof(ThunkState, kept) == 28 && offsetof(ThunkState, hostileControl) == 44 &&
               offsetof(ThunkState, mxcsrAfter) == 56 && offsetof(ThunkState, ownMxcsr) == 64,
               "the thunk's offsets");

/* External, so that the compiler takes the thunk's call as reading and writing it. */
extern ThunkState abiThunkState __asm__("abi_thunk_state");
ThunkState abiThunkState;
void abiThunk(void) __asm__("abi_thunk");

/* What EBX, ESI, EDI and EBP hold across the call, and the garbage in the others: values no
 * pointer or small number takes, so that a routine that reads one shows. */
#define CANARY_EBX 0xB0B1B2B3
#define CANARY_ESI 0x51515151
#define CANARY_EDI 0xD1D2D3D4
#define CANARY_EBP 0xE0E1E2E3
#define GARBAGE_EAX 0xDEADBEEF
#define GARBAGE_ECX 0xC5C5C5C5
#define GARBAGE_EDX 0xFEEDFACE
#define STRINGIFY(x) #x
#define IMMEDIATE(x) "$" STRINGIFY(x)

/* The call under way, for the crash report. */
static const char* currentCall = NULL;

static LONG WINAPI reportCrash(EXCEPTION_POINTERS* e) {
    report_fault("%s: exception 0x%08lX at address %p", currentCall != NULL ? currentCall : "(the loader itself)",
                 (unsigned long)e->ExceptionRecord->ExceptionCode, e->ExceptionRecord->ExceptionAddress);
    report_finish();
    fflush(stdout);
    ExitProcess(3);
    return EXCEPTION_EXECUTE_HANDLER;
}

uint16_t abi_control_word(uint16_t word) {
    uint16_t old;
    __asm__ volatile("fnstcw %0\n\tfldcw %1" : "=m"(old) : "m"(word));
    return old;
}

void abi_call_watch_crashes(void) { SetUnhandledExceptionFilter(reportCrash); }

uint32_t abi_call(const char* what, CodeAddress routine, int count, const uint32_t* args) {
    static const char* const names[4] = {"EBX", "ESI", "EDI", "EBP"};
    static const uint32_t canaries[4] = {CANARY_EBX, CANARY_ESI, CANARY_EDI, CANARY_EBP};
    if (count < 0 || count > 8) {
        report_fault("%s: the loader passes at most 8 arguments", what);
        return 0;
    }
    abiThunkState.routine = routine;
    abiThunkState.count = (uint32_t)count;
    abiThunkState.args = args;
    abiThunkState.hostileControl = ABI_HOST_CONTROL_WORD;
    abiThunkState.hostileMxcsr = ABI_HOST_MXCSR;
    currentCall = what;
    abiThunk();
    currentCall = NULL;
    if (abiThunkState.espAfter != abiThunkState.expectedEsp)
        report_fault("%s: ESP came back moved by %d bytes (a routine must pop nothing)", what,
                     (int)(abiThunkState.espAfter - abiThunkState.expectedEsp));
    for (int r = 0; r < 4; ++r)
        if (abiThunkState.kept[r] != canaries[r])
            report_fault("%s: %s not preserved (0x%08X became 0x%08X)", what, names[r],
                         (unsigned)canaries[r], (unsigned)abiThunkState.kept[r]);
    if (abiThunkState.controlAfter != abiThunkState.hostileControl)
        report_fault("%s: the x87 control word came back as 0x%04X, not 0x%04X", what,
                     abiThunkState.controlAfter, abiThunkState.hostileControl);
    /* MXCSR's control bits only: its low six bits are sticky exception flags, which any
     * arithmetic may raise. */
    if ((abiThunkState.mxcsrAfter & ~0x3Fu) != (abiThunkState.mxcsrBefore & ~0x3Fu))
        report_fault("%s: MXCSR's control bits came back as 0x%04X, not 0x%04X", what,
                     (unsigned)(abiThunkState.mxcsrAfter & ~0x3Fu), (unsigned)(abiThunkState.mxcsrBefore & ~0x3Fu));
    return abiThunkState.eax;
}

/* The thunk: saves the program's registers and control words, moves the stack so that it is
 * 4 mod 16 once the arguments are pushed (64 bytes below the current top leave room for 8
 * arguments), loads the hostile state and calls; then notes what came back and returns on
 * the program's own stack, whatever the routine did to ESP. */
__asm__(
    ".text\n"
    ".globl abi_thunk\n"
    "abi_thunk:\n"
    "    pushl %ebp\n"
    "    pushl %ebx\n"
    "    pushl %esi\n"
    "    pushl %edi\n"
    "    movl %esp, abi_thunk_state+12\n"
    "    fnstcw abi_thunk_state+46\n"
    "    fldcw abi_thunk_state+44\n"
    "    stmxcsr abi_thunk_state+64\n"
    "    ldmxcsr abi_thunk_state+60\n"
    "    stmxcsr abi_thunk_state+52\n"
    "    movl abi_thunk_state+4, %ecx\n"
    "    movl %esp, %edx\n"
    "    subl $64, %edx\n"
    "    andl $-16, %edx\n"
    "    leal -12(%edx,%ecx,4), %esp\n"
    "    movl abi_thunk_state+8, %esi\n"
    "1:  testl %ecx, %ecx\n"
    "    jz 2f\n"
    "    decl %ecx\n"
    "    pushl (%esi,%ecx,4)\n"
    "    jmp 1b\n"
    "2:  movl %esp, abi_thunk_state+16\n"
    "    movl " IMMEDIATE(CANARY_EBX) ", %ebx\n"
    "    movl " IMMEDIATE(CANARY_ESI) ", %esi\n"
    "    movl " IMMEDIATE(CANARY_EDI) ", %edi\n"
    "    movl " IMMEDIATE(CANARY_EBP) ", %ebp\n"
    "    movl " IMMEDIATE(GARBAGE_EAX) ", %eax\n"
    "    movl " IMMEDIATE(GARBAGE_ECX) ", %ecx\n"
    "    movl " IMMEDIATE(GARBAGE_EDX) ", %edx\n"
    "    call *abi_thunk_state+0\n"
    "    movl %esp, abi_thunk_state+20\n"
    "    movl %eax, abi_thunk_state+24\n"
    "    movl %ebx, abi_thunk_state+28\n"
    "    movl %esi, abi_thunk_state+32\n"
    "    movl %edi, abi_thunk_state+36\n"
    "    movl %ebp, abi_thunk_state+40\n"
    "    fnstcw abi_thunk_state+48\n"
    "    stmxcsr abi_thunk_state+56\n"
    "    ldmxcsr abi_thunk_state+64\n"
    "    movl abi_thunk_state+12, %esp\n"
    "    fldcw abi_thunk_state+46\n"
    "    popl %edi\n"
    "    popl %esi\n"
    "    popl %ebx\n"
    "    popl %ebp\n"
    "    ret\n");
