/*
 * Runs ABI_CALL and its checks on small assembly routines: seven that each break one rule of the
 * calling convention and must be reported, and a clean one that must not. The clean routine is
 * then called unsilenced, and what it stored in plantedSeen at its entry is compared with the
 * conditions the call should set up. The ok line is printed only when the whole run,
 * guarded_selftest included, leaves no fault.
 */
#include "selftest.h"

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "abi_call.h"
#include "guarded.h"
#include "report.h"

/* What the clean routine saw at its entry. */
typedef struct {
    /* The assembly stores by byte offset: five 32-bit fields at 0, 4, 8, 12 and 16, then control
       at 20. A change of order or width here must be made there too. */
    uint32_t esp, ecx, edx, first, second;
    uint16_t control;
} Seen;
/* The asm name fixes the symbol, without the underscore that 32-bit Windows puts before C names,
   so that the assembly text can refer to it. */
extern Seen plantedSeen __asm__("planted_seen");
Seen plantedSeen;

/* Routines that break one rule each, and a clean one that notes its calling conditions. */
__asm__(
    ".text\n"
    "planted_clean:\n"
    "    movl %esp, planted_seen+0\n"
    "    movl %ecx, planted_seen+4\n"
    "    movl %edx, planted_seen+8\n"
    "    movl 4(%esp), %eax\n"
    "    movl %eax, planted_seen+12\n"
    "    movl 8(%esp), %eax\n"
    "    movl %eax, planted_seen+16\n"
    "    fnstcw planted_seen+20\n"
    "    movl $7, %eax\n"
    "    ret\n"
    "planted_pops:\n"
    "    ret $4\n"
    "planted_ebx:\n"
    "    movl $1, %ebx\n"
    "    ret\n"
    "planted_esi:\n"
    "    movl $1, %esi\n"
    "    ret\n"
    "planted_edi:\n"
    "    movl $1, %edi\n"
    "    ret\n"
    "planted_ebp:\n"
    "    movl $1, %ebp\n"
    "    ret\n"
    "planted_control:\n"
    "    pushl $0x037F\n"
    "    fldcw (%esp)\n"
    "    addl $4, %esp\n"
    "    ret\n"
    "planted_mxcsr:\n"
    "    pushl $0x9F80\n"
    "    ldmxcsr (%esp)\n"
    "    addl $4, %esp\n"
    "    ret\n");
/* To be called through ABI_CALL, not directly: compiled C expects EBX, ESI, EDI and EBP back
   unchanged, and some of these routines change them. */
void plantedClean(void) __asm__("planted_clean");
void plantedPops(void) __asm__("planted_pops");
void plantedEbx(void) __asm__("planted_ebx");
void plantedEsi(void) __asm__("planted_esi");
void plantedEdi(void) __asm__("planted_edi");
void plantedEbp(void) __asm__("planted_ebp");
void plantedControl(void) __asm__("planted_control");
void plantedMxcsr(void) __asm__("planted_mxcsr");

static CodeAddress address(void (*f)(void)) {
    CodeAddress a;
    /* Reads sizeof a bytes of the pointer, so CodeAddress must be no larger than a function
       pointer. */
    memcpy(&a, &f, sizeof a);
    return a;
}

/* Calls `f` with the faults silenced: -> how many were reported. */
static int faultsOf(void (*f)(void)) {
    report_silence(1);
    ABI_CALL("planted", address(f), 1, 2);
    const int n = report_silenced();
    /* Off again before returning, or the faults selftest itself reports would be silenced too. */
    report_silence(0);
    return n;
}

void selftest(void) {
    report_library("selftest");
    static const struct {
        const char* fault;
        void (*routine)(void);
    } planted[] = {{"pops its argument", plantedPops},   {"changes EBX", plantedEbx},
                   {"changes ESI", plantedEsi},          {"changes EDI", plantedEdi},
                   {"changes EBP", plantedEbp},          {"changes the x87 control word", plantedControl},
                   {"changes MXCSR's control bits", plantedMxcsr}};
    for (size_t k = 0; k < sizeof planted / sizeof *planted; ++k)
        if (faultsOf(planted[k].routine) == 0) report_fault("a routine that %s is not reported", planted[k].fault);
    if (faultsOf(plantedClean) != 0) report_fault("a clean routine is reported");
    /* A second call, for the result and the stored conditions; the one before only counted faults. */
    const uint32_t r = ABI_CALL("the clean routine", address(plantedClean), 1, 2);
    const Seen s = plantedSeen;
    /* At entry the return address sits on top: the call was made at ESP = entry + 4. */
    if ((s.esp + 4) % 16 != 4) report_fault("the stack at the call is %u mod 16, not 4", (unsigned)((s.esp + 4) % 16));
    if (s.ecx != 0xC5C5C5C5u || s.edx != 0xFEEDFACEu) report_fault("ECX and EDX do not hold the garbage");
    if (s.control != ABI_HOST_CONTROL_WORD) report_fault("the routine ran with control word 0x%04X", s.control);
    /* 1 and 2 are the arguments given to ABI_CALL, which the routine reads at 4(%esp) and 8(%esp),
       above the return address; 7 is what it leaves in EAX. */
    if (s.first != 1 || s.second != 2 || r != 7) report_fault("arguments or result passed wrongly");
    guarded_selftest();
    if (report_library_faults() == 0) printf("ok selftest: every planted fault reported\n");
}
