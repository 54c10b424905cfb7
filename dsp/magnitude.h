// |x| of a double as the compiler's own sign-bit clear (an and-mask on SSE2), on every build.
// The 32-bit Windows C library's fabs is inline x87 code: the value goes through memory onto
// the x87 stack and back, a latency of some ten cycles wherever it stands, in a loop or on the
// way to a phase. Clearing the sign bit is exact, so the result is the same to the bit.
#ifndef DSP_MAGNITUDE_H
#define DSP_MAGNITUDE_H

namespace dsp {

inline double magnitude(double x) { return __builtin_fabs(x); }

}  // namespace dsp

#endif
