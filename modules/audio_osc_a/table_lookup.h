// Reading a 513-point table row at a phase in cycles, by linear interpolation.
#ifndef MODULES_AUDIO_OSC_A_TABLE_LOOKUP_H
#define MODULES_AUDIO_OSC_A_TABLE_LOOKUP_H

#include <cstdint>

#include "dsp/floor_split.h"

#include "dsp/simd.h"

namespace osc_a {

// A phase located in a row: point index j (0..511) and the fraction f in [0, 1) towards j + 1.
struct TablePoint {
    int32_t j;
    double f;
};

// Bounds of z = 512 y before its conversion to an integer: the whole 32-bit range of the floor
// (phases up to 2^22 cycles either way), inside which the position folds exactly. Only a NaN
// or a phase beyond it (a huge modulation input, or an absurd pitch) is clamped, so that the
// float-to-integer conversion is never undefined; NaN takes the lower bound.
inline constexpr double kPointLow = dsp::kInt32FloorLow;
inline constexpr double kPointHigh = dsp::kInt32FloorHigh;

// z = 512 y; i = floor(z); f = z - i; j = i AND 511 (two's complement wraps the cycle).
// On SSE2 (every x86 build; the 32-bit one is built with -msse2) the clamp is the max and min
// instructions and the floor a compare mask, without branches: the plain forms below let the
// compiler split the loop into branches on the clamp. Both give the same i and f.
inline TablePoint locate(double phaseCycles) {
#ifdef ZR_SSE2
    __m128d z = _mm_mul_sd(_mm_set_sd(phaseCycles), _mm_set_sd(512.0));
    z = _mm_max_sd(z, _mm_set_sd(kPointLow));  // z > lo ? z : lo, so a NaN takes lo
    z = _mm_min_sd(z, _mm_set_sd(kPointHigh));
    const int32_t truncated = _mm_cvttsd_si32(z);
    const __m128d t = _mm_cvtsi32_sd(_mm_setzero_pd(), truncated);
    const __m128d below = _mm_cmplt_sd(z, t);  // all ones where truncation went up
    // floor = t - 1 below (exact: t is an integer); the mask's low word is -1 or 0.
    const __m128d floorZ = _mm_sub_sd(t, _mm_and_pd(below, _mm_set_sd(1.0)));
    const int32_t i = truncated + _mm_cvtsi128_si32(_mm_castpd_si128(below));
    return TablePoint{i & 511, _mm_cvtsd_f64(_mm_sub_sd(z, floorZ))};
#else
    const dsp::FloorSplit<int32_t> at = dsp::floorSplit(512.0 * phaseCycles, kPointLow, kPointHigh);
    return TablePoint{at.index & 511, at.fraction};
#endif
}

// T[j] + f (T[j + 1] - T[j]) in double. Point 512 of a row repeats point 0, so j + 1 is
// always inside the row. On SSE2 both points are loaded and widened in one step.
inline double read(const float* row, TablePoint p) {
#ifdef ZR_SSE2
    const __m128d ab = _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(
        reinterpret_cast<const __m128i*>(row + p.j))));
    const __m128d a = ab;
    const __m128d b = _mm_unpackhi_pd(ab, ab);
    return _mm_cvtsd_f64(_mm_add_sd(a, _mm_mul_sd(_mm_set_sd(p.f), _mm_sub_sd(b, a))));
#else
    const double a = row[p.j];
    return a + p.f * (static_cast<double>(row[p.j + 1]) - a);
#endif
}

inline double lookup(const float* row, double phaseCycles) { return read(row, locate(phaseCycles)); }

}  // namespace osc_a

#endif
