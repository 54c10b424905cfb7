// Two samples' table lookups at once: the same arithmetic as table_lookup.h, lane by lane, on
// packed doubles (IEEE operations per lane, so each lane equals the one-sample result to the
// bit). The render loops run their samples in pairs through it.
#ifndef MODULES_AUDIO_OSC_A_LOOKUP_PAIR_H
#define MODULES_AUDIO_OSC_A_LOOKUP_PAIR_H

#include <cstdint>

#include "dsp/double_pair.h"
#include "modules/audio_osc_a/table_lookup.h"

namespace osc_a {

using dsp::Pair;
using dsp::pairOf;
using dsp::store;

#ifdef ZR_SSE2

struct PairPoint {
    int32_t j0, j1;
    __m128d f;
};

// locate() for both lanes: clamp, floor by truncation and a compare mask, mask to 511.
inline PairPoint locate(Pair phaseCycles) {
    __m128d z = _mm_mul_pd(phaseCycles.v, _mm_set1_pd(512.0));
    z = _mm_max_pd(z, _mm_set1_pd(kPointLow));  // NaN takes the lower bound
    z = _mm_min_pd(z, _mm_set1_pd(kPointHigh));
    const __m128i truncated = _mm_cvttpd_epi32(z);  // two 32-bit integers in the low half
    const __m128d t = _mm_cvtepi32_pd(truncated);
    const __m128d below = _mm_cmplt_pd(z, t);
    // The low words of the two 64-bit masks (-1 or 0) next to each other: i = floor(z).
    const __m128i step = _mm_shuffle_epi32(_mm_castpd_si128(below), _MM_SHUFFLE(2, 0, 2, 0));
    const __m128i i = _mm_add_epi32(truncated, step);
    // floor(z) as a double from i itself (exact, the same as t - 1 below): no constant 1.0 to
    // hold in the loops, where the 32-bit build has only eight vector registers.
    const __m128d floorZ = _mm_cvtepi32_pd(i);
    const __m128i j = _mm_and_si128(i, _mm_set1_epi32(511));
    return PairPoint{_mm_cvtsi128_si32(j), _mm_cvtsi128_si32(_mm_srli_si128(j, 4)),
                     _mm_sub_pd(z, floorZ)};
}

inline Pair read(const float* row, PairPoint p) {
    const __m128d p0 = _mm_cvtps_pd(_mm_castsi128_ps(
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + p.j0))));
    const __m128d p1 = _mm_cvtps_pd(_mm_castsi128_ps(
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + p.j1))));
    const __m128d a = _mm_unpacklo_pd(p0, p1);  // T[j], per lane
    const __m128d b = _mm_unpackhi_pd(p0, p1);  // T[j + 1]
    return Pair{_mm_add_pd(a, _mm_mul_pd(p.f, _mm_sub_pd(b, a)))};
}

#else

struct PairPoint {
    TablePoint a, b;
};
inline PairPoint locate(Pair y) { return PairPoint{locate(y.a), locate(y.b)}; }
inline Pair read(const float* row, PairPoint p) { return Pair{read(row, p.a), read(row, p.b)}; }

#endif

inline Pair lookup(const float* row, Pair phaseCycles) { return read(row, locate(phaseCycles)); }

}  // namespace osc_a

#endif
