// The x87 control word a module's own work runs under on the host's 32-bit platform. The
// maths library's pow and sin there use the x87 unit, whose precision setting the calling host
// chooses (a host built with another compiler runs at 53-bit precision, 0x027F); the tables
// built from them at construction, at open and at status changes would then depend on the
// host. Around those calls the kit sets 64-bit precision, round to nearest, every exception masked (0x037F: what
// the C runtime of our own builds starts with) and gives the host its own word back. The
// process routines use no x87 arithmetic and run as the host calls them. Elsewhere a no-op.
#ifndef KIT_X87_CONTROL_H
#define KIT_X87_CONTROL_H

#include <cstdint>

class X87ControlScope {
public:
#if defined(__i386__)
    X87ControlScope() {
        __asm__ volatile("fnstcw %0" : "=m"(saved_));
        const uint16_t ours = 0x037F;
        if (saved_ != ours) __asm__ volatile("fldcw %0" : : "m"(ours));
    }
    ~X87ControlScope() { __asm__ volatile("fldcw %0" : : "m"(saved_)); }

private:
    uint16_t saved_ = 0;
#else
    // Provided, not defaulted: a scope variable of a type that does nothing would be warned
    // of as unused.
    X87ControlScope() {}
#endif

public:
    X87ControlScope(const X87ControlScope&) = delete;
    X87ControlScope& operator=(const X87ControlScope&) = delete;
};

#endif
