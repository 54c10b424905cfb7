/* Every call into a DLL goes through here, made as a host built with the host maker's
 * compiler may make it: ECX, EDX and EAX holding garbage, the stack only 4-byte aligned
 * (4 mod 16 at the call), the x87 control word at 0x027F (53-bit precision), MXCSR at 0x9FC0
 * (denormals flushed, as the host's engine runs), the arguments pushed right to left.
 * Afterwards it checks that the routine popped nothing and that EBX, ESI, EDI, EBP, the x87
 * control word and MXCSR are as they were; each broken rule is a fault naming the call. The
 * program's own control words are restored afterwards. */
#ifndef ABI_CALL_H
#define ABI_CALL_H

#include <stdint.h>
#include <string.h>

#include "abi_records.h"

/* -> EAX after the call. `what` names the call in a fault line. At most 8 arguments. */
uint32_t abi_call(const char* what, CodeAddress routine, int count, const uint32_t* args);

/* The x87 control word the host's compiler leaves a thread with: 53-bit precision, rounding
 * to nearest, every exception masked (a MinGW program starts with 0x037F, 64-bit precision). */
enum { ABI_HOST_CONTROL_WORD = 0x027F };
/* MXCSR as the host's engine sets it around its audio work (open and process): every
 * exception masked, round to nearest, flush-to-zero and denormals-are-zero on. */
enum { ABI_HOST_MXCSR = 0x9FC0 };
/* Loads the x87 control word: -> the one it replaces. For code the host runs outside the
 * thunk's calls (a library's start-up inside LoadLibrary). */
uint16_t abi_control_word(uint16_t word);

/* A crash inside a call becomes a fault line naming the call, and exit status 3. */
void abi_call_watch_crashes(void);

#define ABI_CALL(what, routine, ...)                                                     \
    abi_call((what), (routine), (int)(sizeof((uint32_t[]){__VA_ARGS__}) / sizeof(uint32_t)), \
             (uint32_t[]){__VA_ARGS__})

/* An argument word: a pointer, or a float's bits (a float argument takes one word). */
static inline uint32_t abi_word(const void* p) { return (uint32_t)(uintptr_t)p; }
static inline uint32_t abi_callback(HostCallback f) {
    uint32_t w;
    memcpy(&w, &f, sizeof w);
    return w;
}
static inline uint32_t abi_float(float f) {
    uint32_t w;
    memcpy(&w, &f, sizeof w);
    return w;
}

#endif
