// Two samples' doubles in one value, for loops that run their samples in pairs: lane by lane
// IEEE operations (packed SSE2 doubles, or two plain doubles elsewhere), so each lane equals
// the one-sample arithmetic to the bit. Lane 0 is the earlier sample.
#ifndef DSP_DOUBLE_PAIR_H
#define DSP_DOUBLE_PAIR_H

#include "dsp/simd.h"

namespace dsp {

#ifdef ZR_SSE2

struct Pair {
    __m128d v;
};
inline Pair pairOf(double a, double b) { return Pair{_mm_set_pd(b, a)}; }
inline Pair operator+(Pair a, Pair b) { return Pair{_mm_add_pd(a.v, b.v)}; }
inline Pair operator-(Pair a, Pair b) { return Pair{_mm_sub_pd(a.v, b.v)}; }
inline Pair operator*(Pair a, Pair b) { return Pair{_mm_mul_pd(a.v, b.v)}; }
inline Pair operator*(double a, Pair b) { return Pair{_mm_mul_pd(_mm_set1_pd(a), b.v)}; }
inline Pair operator-(double a, Pair b) { return Pair{_mm_sub_pd(_mm_set1_pd(a), b.v)}; }
// Rounds both lanes to float and stores them at out[0], out[1].
inline void store(float* out, Pair a) { _mm_storel_pi(reinterpret_cast<__m64*>(out), _mm_cvtpd_ps(a.v)); }
inline double first(Pair a) { return _mm_cvtsd_f64(a.v); }
// The next two samples' phases after the phases p of a pair, with the constant increment
// `step` in both lanes: p.b + step, then that + step, added in the order of a one-sample loop.
inline Pair nextPhases(Pair p, Pair step) {
    const __m128d n0 = _mm_add_pd(p.v, step.v);   // lane 1: p.b + step
    const __m128d n1 = _mm_add_pd(n0, step.v);    // lane 1: that + step
    return Pair{_mm_unpackhi_pd(n0, n1)};
}

#else

struct Pair {
    double a, b;
};
inline Pair pairOf(double a, double b) { return Pair{a, b}; }
inline Pair operator+(Pair x, Pair y) { return Pair{x.a + y.a, x.b + y.b}; }
inline Pair operator-(Pair x, Pair y) { return Pair{x.a - y.a, x.b - y.b}; }
inline Pair operator*(Pair x, Pair y) { return Pair{x.a * y.a, x.b * y.b}; }
inline Pair operator*(double x, Pair y) { return Pair{x * y.a, x * y.b}; }
inline Pair operator-(double x, Pair y) { return Pair{x - y.a, x - y.b}; }
inline void store(float* out, Pair x) {
    out[0] = static_cast<float>(x.a);
    out[1] = static_cast<float>(x.b);
}
inline double first(Pair x) { return x.a; }
inline Pair nextPhases(Pair p, Pair step) {
    const double n0 = p.b + step.a;
    return Pair{n0, n0 + step.a};
}

#endif

}  // namespace dsp

#endif
