// The one choice of SIMD instructions: SSE2 on every x86 build (the 32-bit Windows build is
// compiled with -msse2), the portable forms elsewhere. Code with an SSE2 form and a portable
// one tests ZR_SSE2; both forms give the same results to the bit.
#ifndef DSP_SIMD_H
#define DSP_SIMD_H

#if defined(__SSE2__) || defined(_M_X64)
#define ZR_SSE2 1
#include <emmintrin.h>
#endif

// 32-bit x86 code has eight vector registers (x86-64 sixteen): loops shaped to keep their
// running values in registers there test this.
namespace dsp {
#if defined(__i386__)
inline constexpr bool kFewVectorRegisters = true;
#else
inline constexpr bool kFewVectorRegisters = false;
#endif
}  // namespace dsp

#endif
