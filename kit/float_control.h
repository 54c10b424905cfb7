// The floating-point control words a module's own decisions run under. The host chooses the
// words its audio thread runs with: the 32-bit host's x87 unit at 53-bit precision (0x027F),
// and in both hosts MXCSR with denormals flushed (flush-to-zero and denormals-are-zero,
// 0x9FC0). The maths library's pow and sin on the 32-bit platform use the x87 unit, and any
// value below the normal range reads as 0 under the host's MXCSR, so the tables built at
// construction and open, and the values taken at status changes, would depend on the host.
// Around those calls the kit sets our own words (x87: 64-bit precision, round to nearest,
// every exception masked, 0x037F, what the C runtime of our own builds starts with; MXCSR:
// round to nearest, every exception masked, denormals kept, 0x1F80) and gives the host its
// own back. The process routines run as the host calls them: they use no x87 arithmetic, and
// under the host's MXCSR only values below 2^-126 differ (they read and write as 0), which
// changing the word at every call would cost more than the rendering of a short call.
#ifndef KIT_FLOAT_CONTROL_H
#define KIT_FLOAT_CONTROL_H

#include <cstdint>

#if defined(__i386__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

class FloatControlScope {
public:
#if defined(__i386__) || defined(__x86_64__)
    FloatControlScope() {
        savedMxcsr_ = _mm_getcsr();
        if (savedMxcsr_ != kOurMxcsr) _mm_setcsr(kOurMxcsr);
#if defined(__i386__)
        __asm__ volatile("fnstcw %0" : "=m"(savedX87_));
        const uint16_t ours = 0x037F;
        if (savedX87_ != ours) __asm__ volatile("fldcw %0" : : "m"(ours));
#endif
    }
    ~FloatControlScope() {
#if defined(__i386__)
        __asm__ volatile("fldcw %0" : : "m"(savedX87_));
#endif
        if (savedMxcsr_ != kOurMxcsr) _mm_setcsr(savedMxcsr_);
    }

private:
    static constexpr unsigned kOurMxcsr = 0x1F80;
    unsigned savedMxcsr_ = 0;
#if defined(__i386__)
    uint16_t savedX87_ = 0;
#endif
#else
    // Provided, not defaulted: a scope variable of a type that does nothing would be warned
    // of as unused (the WebAssembly build).
    FloatControlScope() {}
#endif

public:
    FloatControlScope(const FloatControlScope&) = delete;
    FloatControlScope& operator=(const FloatControlScope&) = delete;
};

#endif
