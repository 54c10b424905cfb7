/* Every call into a module goes through here, made as the x64 convention lets a host make it:
 * the stack 16-byte aligned before the call with 32 bytes of shadow space (the fifth argument
 * on from offset 32), RAX, R10, R11 and XMM0-XMM5 holding garbage, the kept registers (RBX,
 * RBP, RDI, RSI, R12-R15, XMM6-XMM15) holding canaries, and the floating-point control words
 * the call is made under. Afterwards it checks that RSP came back where it was, that the kept
 * registers hold their canaries, that MXCSR's control bits and the x87 control word are as
 * they were, that the direction flag is clear, and that the routine wrote nothing of the
 * caller's stack above its shadow space and arguments; each broken rule is a fault naming the
 * call. The program's own registers and control words are restored afterwards. */
#ifndef SEM_CALL_H
#define SEM_CALL_H

#include <stdint.h>
#include <string.h>

#include "sem_records.h"

enum {
    /* What the host's audio thread runs open and process under: exceptions masked, round to
     * nearest, flush-to-zero and denormals-are-zero. */
    MXCSR_AUDIO = 0x9FC0,
    /* A thread's usual word: the host's other calls (creation, setHost, release). */
    MXCSR_PLAIN = 0x1F80,
    /* The x87 control word an MSVC-built thread has (the host uses no x87 on 64-bit, but the
     * word is the caller's to keep). */
    X87_HOST_CONTROL_WORD = 0x027F,
    SEM_CALL_MAX_ARGS = 8
};

/* -> RAX after the call. `what` names the call in a fault line; `mxcsr` is loaded for it. */
uint64_t sem_call(const char* what, CodeAddress routine, uint32_t mxcsr, int count, const uint64_t* args);

/* A crash inside a call becomes a fault line naming the call, and exit status 3. */
void sem_call_watch_crashes(void);

/* Loads MXCSR: -> the word it replaces. */
uint32_t sem_mxcsr(uint32_t word);

#define SEM_CALL(what, routine, mxcsr, ...)                                                         \
    sem_call((what), (routine), (mxcsr), (int)(sizeof((uint64_t[]){__VA_ARGS__}) / sizeof(uint64_t)), \
             (uint64_t[]){__VA_ARGS__})

/* An argument word: a pointer, or a 32-bit integer (the callee reads the low half only; the
 * high half holds garbage, as a caller may leave it). */
static inline uint64_t sem_ptr(const void* p) { return (uint64_t)(uintptr_t)p; }
static inline uint64_t sem_int(int32_t v) { return 0xA5A5A5A500000000ull | (uint32_t)v; }

#endif
