/*
 * Checks the checker: it runs routines and a small in-process module, each breaking one known
 * rule, and reports a fault when the loader fails to notice. The assembly routines go through
 * sem_call, and a clean one records its entry state so that arguments, alignment and control words
 * can be compared with what was asked for. The fake module goes through the same host and instance
 * code as a loaded library, with fakeFault choosing what it does wrong. Expected faults are
 * silenced and counted, while a wrong count becomes an ordinary fault line. Sound cases run too,
 * so that a check which reports everything is also caught.
 */
#include "selftest.h"

#include <stdbool.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "instance.h"
#include "sem_call.h"
#include "tests/abi/guarded.h"
#include "tests/abi/report.h"

/* What the clean routine saw at its entry. */
typedef struct {
    /* The assembly stores by these byte offsets, so a field that moves must move in planted_clean
       as well. */
    uint64_t rsp;      /* 0 */
    uint64_t args[6];  /* 8: RCX, RDX, R8, R9, then the stack's fifth and sixth */
    uint32_t mxcsr;    /* 56 */
    uint16_t control;  /* 60 */
} Seen;
/* The asm label fixes the symbol name that planted_clean stores through, whatever prefix the
   compiler would otherwise add. */
extern Seen plantedSeen __asm__("planted_seen");
Seen plantedSeen;

/* Routines that break one rule each, and a clean one that notes its calling conditions and
 * uses all it may: its shadow space, its stack arguments, the volatile registers. */
#define BREAKS(name, code) "planted_" #name ":\n" code "    ret\n"
/* At entry the return address is at 0(%rsp), the shadow space at 8 to 39, and the fifth and sixth
   arguments at 40 and 48. The clean routine overwrites both of those arguments, so it must be
   called with at least six or it would itself be writing its caller's stack. The control word
   breakers show only because they load something other than what the call is made under: 0x1F80
   against MXCSR_AUDIO's 0x9FC0, and 0x037F against 0x027F. The xmm7_high routine leaves the low
   half intact, so a check of the low eight bytes alone would miss it. */
__asm__(
    ".text\n"
    "planted_clean:\n"
    "    movq %rsp, planted_seen+0(%rip)\n"
    "    movq %rcx, planted_seen+8(%rip)\n"
    "    movq %rdx, planted_seen+16(%rip)\n"
    "    movq %r8, planted_seen+24(%rip)\n"
    "    movq %r9, planted_seen+32(%rip)\n"
    "    movq 40(%rsp), %rax\n"
    "    movq %rax, planted_seen+40(%rip)\n"
    "    movq 48(%rsp), %rax\n"
    "    movq %rax, planted_seen+48(%rip)\n"
    "    stmxcsr planted_seen+56(%rip)\n"
    "    fnstcw planted_seen+60(%rip)\n"
    "    movq $-1, %rax\n"
    "    movq %rax, 8(%rsp)\n"
    "    movq %rax, 16(%rsp)\n"
    "    movq %rax, 24(%rsp)\n"
    "    movq %rax, 32(%rsp)\n"
    "    movq %rax, 40(%rsp)\n"
    "    movq %rax, 48(%rsp)\n"
    "    xorq %rcx, %rcx\n"
    "    xorq %r10, %r10\n"
    "    xorq %r11, %r11\n"
    "    pxor %xmm0, %xmm0\n"
    "    pxor %xmm5, %xmm5\n"
    "    movl $7, %eax\n"
    "    ret\n"
    BREAKS(rbx, "    movq $1, %rbx\n")
    BREAKS(rbp, "    movq $1, %rbp\n")
    BREAKS(rdi, "    movq $1, %rdi\n")
    BREAKS(rsi, "    movq $1, %rsi\n")
    BREAKS(r12, "    movq $1, %r12\n")
    BREAKS(r13, "    movq $1, %r13\n")
    BREAKS(r14, "    movq $1, %r14\n")
    BREAKS(r15, "    movq $1, %r15\n")
    BREAKS(xmm6, "    pxor %xmm6, %xmm6\n")
    BREAKS(xmm7, "    pxor %xmm7, %xmm7\n")
    BREAKS(xmm8, "    pxor %xmm8, %xmm8\n")
    BREAKS(xmm9, "    pxor %xmm9, %xmm9\n")
    BREAKS(xmm10, "    pxor %xmm10, %xmm10\n")
    BREAKS(xmm11, "    pxor %xmm11, %xmm11\n")
    BREAKS(xmm12, "    pxor %xmm12, %xmm12\n")
    BREAKS(xmm13, "    pxor %xmm13, %xmm13\n")
    BREAKS(xmm14, "    pxor %xmm14, %xmm14\n")
    BREAKS(xmm15, "    pcmpeqd %xmm15, %xmm15\n")
    BREAKS(xmm7_high, "    movlhps %xmm0, %xmm7\n")
    BREAKS(mxcsr, "    subq $8, %rsp\n    movl $0x1F80, (%rsp)\n    ldmxcsr (%rsp)\n    addq $8, %rsp\n")
    BREAKS(control, "    subq $8, %rsp\n    movw $0x037F, (%rsp)\n    fldcw (%rsp)\n    addq $8, %rsp\n")
    BREAKS(direction, "    std\n")
    BREAKS(caller_stack, "    movq $1, 40(%rsp)\n")
    "planted_pops:\n"
    "    ret $8\n");

/* Binds each C name to its bare assembly label. The void signature is nominal: the routines are
   reached by address through sem_call, which supplies the arguments. */
#define PLANTED(name) void planted_##name(void) __asm__("planted_" #name);
PLANTED(clean) PLANTED(rbx) PLANTED(rbp) PLANTED(rdi) PLANTED(rsi) PLANTED(r12) PLANTED(r13) PLANTED(r14)
PLANTED(r15) PLANTED(xmm6) PLANTED(xmm7) PLANTED(xmm8) PLANTED(xmm9) PLANTED(xmm10) PLANTED(xmm11)
PLANTED(xmm12) PLANTED(xmm13) PLANTED(xmm14) PLANTED(xmm15) PLANTED(xmm7_high) PLANTED(mxcsr) PLANTED(control)
PLANTED(direction) PLANTED(caller_stack) PLANTED(pops)

static CodeAddress address(void (*f)(void)) {
    /* Copies the pointer's bytes instead of converting it, which relies on a CodeAddress being as
       wide as a function pointer. */
    CodeAddress a;
    memcpy(&a, &f, sizeof a);
    return a;
}

/* Calls `f` with `count` arguments and the faults silenced: -> how many were reported. */
static int faultsOf(void (*f)(void), int count) {
    /* As many values as sem_call accepts, so any count from 1 to 8 can be passed; just the first
       `count` are used. */
    static const uint64_t args[SEM_CALL_MAX_ARGS] = {1, 2, 3, 4, 5, 6, 7, 8};
    report_silence(1);
    sem_call("planted", address(f), MXCSR_AUDIO, count, args);
    const int n = report_silenced();
    report_silence(0);
    return n;
}

/* ---- a module of the loader's own, with one planted fault at a time ---- */

typedef enum { FAKE_SOUND, FAKE_WRITES_INPUT, FAKE_WRITES_PAST_COUNT, FAKE_KEEPS_HOST, FAKE_OUTLIVES_RELEASE } FakeFault;
/* Global because the module is created through its factory, which has no parameter to carry the
   choice. It must be set before the module is made and stay unchanged until its last release,
   which still reads it. */
static FakeFault fakeFault;

/* Its processor: Out = In, streaming from the first call on. */
typedef struct {
    /* Must stay the first member: a caller finds the routines by reading the object's first word
       as the table's address, as the fake does with the host. */
    const void* table;
    int references;
    /* A reference obtained by fakeSetHost and given back in fakeRelease; NULL until then. */
    void* host;
    float* buffers[2];
    bool started;
} Fake;

typedef int32_t (*HostStreaming)(void* self, int32_t time, int32_t pin, int32_t isStreaming);
typedef int32_t (*HostQuery)(void* self, const MpGuid* iid, void** ret);
typedef int32_t (*HostRelease)(void* self);

static const void* fakeTable(void);

/* A successful answer adds a reference that the caller has to release; a refusal leaves the
   caller's pointer NULL and the count as it was. */
static int32_t fakeQueryInterface(void* self, const MpGuid* iid, void** ret) {
    *ret = NULL;
    if (memcmp(iid, &IID_UNKNOWN, sizeof *iid) != 0 && memcmp(iid, &IID_PLUGIN2, sizeof *iid) != 0) return MP_NOSUPPORT;
    *ret = self;
    ++((Fake*)self)->references;
    return MP_OK;
}
static int32_t fakeAddRef(void* self) { return ++((Fake*)self)->references; }
static int32_t fakeRelease(void* self) {
    Fake* f = self;
    const int32_t left = --f->references;
    if (left > 0) return left;
    /* Gives back the reference taken in fakeSetHost, once, when the last reference to the module
       goes. Skipping this is the whole of the planted leak. The NULL test covers a module released
       before it was given a host. */
    if (f->host != NULL && fakeFault != FAKE_KEEPS_HOST) {
        HostRelease release;
        memcpy(&release, &((CodeAddress const*)*(void**)f->host)[SLOT_RELEASE], sizeof release);
        release(f->host);
    }
    free(f);
    /* The object is already freed here; the planted fault lies in the answer alone, so the 1 does
       not mean that the module may still be used. */
    return fakeFault == FAKE_OUTLIVES_RELEASE ? 1 : 0;
}
/* Asks the host for IID_HOST and keeps the pointer from that query, not the one passed in. */
static int32_t fakeSetHost(void* self, void* host) {
    HostQuery query;
    memcpy(&query, &((CodeAddress const*)*(void**)host)[SLOT_QUERY_INTERFACE], sizeof query);
    return query(host, &IID_HOST, &((Fake*)self)->host);
}
static int32_t fakeOpen(void* self) {
    (void)self;
    return MP_OK;
}
static int32_t fakeSetBuffer(void* self, int32_t pin, float* buffer) {
    /* Pin 0 is In and pin 1 is Out, the order of the pins described in fakeFaults. */
    if (pin < 0 || pin > 1) return MP_FAIL;
    ((Fake*)self)->buffers[pin] = buffer;
    return MP_OK;
}
/* Needs the host and both buffers set beforehand, since it uses them without a test. */
static void fakeProcess(void* self, int32_t count, const MpEvent* events) {
    (void)events;
    Fake* f = self;
    /* Tells the host once, at time 0 of the first block, that pin 1 is streaming; later blocks
       rely on that state persisting. */
    if (!f->started) {
        HostStreaming streaming;
        memcpy(&streaming, &((CodeAddress const*)*(void**)f->host)[4], sizeof streaming);
        streaming(f->host, 0, 1, 1);
        f->started = true;
    }
    for (int32_t k = 0; k < count; ++k) f->buffers[1][k] = f->buffers[0][k];
    /* Done after the copy, so the output stays correct and the changed input is the one thing
       wrong. */
    if (fakeFault == FAKE_WRITES_INPUT) f->buffers[0][0] = 1.0f;
    /* One sample too many: index 64 for the full block, and index 40 for the short one, which
       still lies within a 64-sample block. */
    if (fakeFault == FAKE_WRITES_PAST_COUNT) f->buffers[1][count] = 1.0f;
}

/* Its factory: one object, not counted. */
static const void* fakeFactoryTable(void);
static struct { const void* table; } fakeFactory;
static int32_t fakeFactoryQueryInterface(void* self, const MpGuid* iid, void** ret) {
    const bool known = memcmp(iid, &IID_UNKNOWN, sizeof *iid) == 0 || memcmp(iid, &IID_FACTORY, sizeof *iid) == 0 ||
                       memcmp(iid, &IID_FACTORY2, sizeof *iid) == 0;
    *ret = known ? self : NULL;
    return known ? MP_OK : MP_NOSUPPORT;
}
/* Serves as both add-reference and release. The factory is static, so nothing is ever freed and
   the answer stays 1. */
static int32_t fakeFactoryCounted(void* self) {
    (void)self;
    return 1;
}
static int32_t fakeCreateInstance2(void* self, const wchar_t* id, int32_t subType, void** ret) {
    (void)self, (void)id;
    *ret = NULL;
    if (subType != SUBTYPE_AUDIO) return MP_NOSUPPORT;
    /* Zeroed memory matters: it gives a NULL host for fakeRelease to test and a false `started`
       for the first process call. */
    Fake* f = calloc(1, sizeof *f);
    f->table = fakeTable();
    f->references = 1;
    *ret = f;
    return MP_OK;
}
static int32_t fakeGetFactory(void** ret) {
    fakeFactory.table = fakeFactoryTable();
    *ret = &fakeFactory;
    return MP_OK;
}

typedef void (*AnyRoutine)(void);
static const void* fakeTable(void) {
    /* The position is the interface: callers pick a routine by its index, so the order must not
       change. */
    static const AnyRoutine table[8] = {(AnyRoutine)fakeQueryInterface, (AnyRoutine)fakeAddRef, (AnyRoutine)fakeRelease,
                                        (AnyRoutine)fakeSetHost, (AnyRoutine)fakeOpen, (AnyRoutine)fakeSetBuffer,
                                        (AnyRoutine)fakeProcess, NULL};
    return table;
}
static const void* fakeFactoryTable(void) {
    /* Creation sits at index 5, and the two NULL entries before it hold its place. */
    static const AnyRoutine table[6] = {(AnyRoutine)fakeFactoryQueryInterface, (AnyRoutine)fakeFactoryCounted,
                                        (AnyRoutine)fakeFactoryCounted, NULL, NULL, (AnyRoutine)fakeCreateInstance2};
    return table;
}

/* The fake module made, opened and rendered (a whole block, then a short one) with the faults
 * silenced: -> how many were reported. */
static int fakeFaults(FakeFault fault) {
    fakeFault = fault;
    DescribedPin pins[2] = {{"In", DIR_IN, DT_AUDIO, "0", NULL, false}, {"Out", DIR_OUT, DT_AUDIO, NULL, NULL, false}};
    Library library;
    /* Stands in for library_load: the path, the factory routine and the description are filled in
       by hand, and the rest stays zero. */
    memset(&library, 0, sizeof library);
    library.path = "the fake module";
    const AnyRoutine getFactory = (AnyRoutine)fakeGetFactory;
    memcpy(&library.getFactory, &getFactory, sizeof getFactory);
    library.description = (Description){"Fake", "Fake", pins, 2};
    report_silence(1);
    Host host;
    host_init(&host, 48000.0f, 64, NULL);
    Instance* instance = instance_make(&host, "fake", &library);
    if (instance != NULL) {
        host_render_block(&host, 64, 0, false);
        /* Shorter than the block, so that writing past the call's count differs from writing past
           the block's end. */
        host_render_block(&host, 40, 0, false);
    }
    /* The faults are counted after this, because a kept host reference and a wrong answer to the
       last release can show only once the module is released. */
    host_end(&host);
    const int n = report_silenced();
    report_silence(0);
    return n;
}

void selftest(void) {
    report_library("selftest");
    static const struct {
        const char* fault;
        void (*routine)(void);
    } planted[] = {
        {"changes RBX", planted_rbx}, {"changes RBP", planted_rbp}, {"changes RDI", planted_rdi},
        {"changes RSI", planted_rsi}, {"changes R12", planted_r12}, {"changes R13", planted_r13},
        {"changes R14", planted_r14}, {"changes R15", planted_r15}, {"changes XMM6", planted_xmm6},
        {"changes XMM7", planted_xmm7}, {"changes XMM8", planted_xmm8}, {"changes XMM9", planted_xmm9},
        {"changes XMM10", planted_xmm10}, {"changes XMM11", planted_xmm11}, {"changes XMM12", planted_xmm12},
        {"changes XMM13", planted_xmm13}, {"changes XMM14", planted_xmm14}, {"changes XMM15", planted_xmm15},
        {"changes XMM7's high half", planted_xmm7_high},
        {"changes MXCSR's control bits", planted_mxcsr}, {"changes the x87 control word", planted_control},
        {"leaves the direction flag set", planted_direction}, {"pops its caller's stack", planted_pops}};
    /* Four arguments all travel in registers, so each stack word above the shadow space belongs to
       the caller. */
    for (size_t k = 0; k < sizeof planted / sizeof *planted; ++k)
        if (faultsOf(planted[k].routine, 4) == 0) report_fault("a routine that %s is not reported", planted[k].fault);
    /* Its fifth word is the caller's with four arguments, the routine's own with six. */
    if (faultsOf(planted_caller_stack, 4) == 0) report_fault("a routine that writes its caller's stack is not reported");
    /* The routine writes RSP+32 as seen at the call, which is word 4: with four arguments the
       caller's words start there, with six they start at word 6. */
    if (faultsOf(planted_caller_stack, 6) != 0) report_fault("a routine that writes its own stack argument is reported");
    if (faultsOf(planted_clean, 6) != 0) report_fault("a clean routine is reported");

    /* Six different values, so that a swapped or lost argument shows, with 15 and 16 going by the
       stack. */
    const uint64_t r = SEM_CALL("the clean routine", address(planted_clean), MXCSR_AUDIO, 11, 12, 13, 14, 15, 16);
    const Seen s = plantedSeen;
    /* At entry the return address sits on top: the call was made at RSP = entry + 8. */
    if ((s.rsp + 8) % 16 != 0) report_fault("the stack at the call is %u mod 16, not 0", (unsigned)((s.rsp + 8) % 16));
    for (int k = 0; k < 6; ++k)
        if (s.args[k] != (uint64_t)(11 + k)) report_fault("argument %d arrived as %llu, not %d", k + 1, (unsigned long long)s.args[k], 11 + k);
    if ((uint32_t)r != 7) report_fault("the result came back as %u, not 7", (unsigned)r);
    /* The whole word can be compared, unlike after a call: it is stored before the routine does
       any arithmetic, and 0x9FC0 has its six sticky exception bits clear. */
    if (s.mxcsr != MXCSR_AUDIO) report_fault("the routine ran with MXCSR 0x%04X, not 0x%04X", (unsigned)s.mxcsr, MXCSR_AUDIO);
    if (s.control != X87_HOST_CONTROL_WORD) report_fault("the routine ran with x87 control word 0x%04X", s.control);
    /* The sound module comes first as the control: without it, a check that reported every module
       would pass the four cases below. */
    if (fakeFaults(FAKE_SOUND) != 0) report_fault("a sound module of the loader's own is reported");
    static const struct {
        const char* fault;
        FakeFault planted;
    } modules[] = {{"writes its input", FAKE_WRITES_INPUT},
                   {"writes its output past the call's samples", FAKE_WRITES_PAST_COUNT},
                   {"keeps a reference to the host object", FAKE_KEEPS_HOST},
                   {"answers 1 to the last release", FAKE_OUTLIVES_RELEASE}};
    for (size_t k = 0; k < sizeof modules / sizeof *modules; ++k)
        if (fakeFaults(modules[k].planted) == 0) report_fault("a module that %s is not reported", modules[k].fault);
    guarded_selftest();
    if (report_library_faults() == 0) printf("ok selftest: every planted fault reported\n");
}
