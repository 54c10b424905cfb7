// Two samples' table readings at 32-bit phase words at once: the arithmetic of readTableFixed
// (table_reading.h), lane by lane on packed doubles, so each lane equals the one-sample result
// to the bit. The block-rate loops run their samples in pairs through it: half the loop's
// bookkeeping per sample, which the 32-bit build, short of registers, pays for most.
#ifndef MODULES_MULTI_OSC_WORD_PAIR_H
#define MODULES_MULTI_OSC_WORD_PAIR_H

#include <cstdint>

#include "modules/multi_osc/table_reading.h"

#include "dsp/simd.h"

namespace multi_osc {

#ifdef ZR_SSE2

// T[k] + (T[k+1] - T[k]) f for the words in the low two lanes of `words` (lane 0 the earlier).
inline __m128d readTableFixedPair(const float* table, __m128i words) {
    const __m128i k = _mm_srli_epi32(words, 23);
    const __m128d f = _mm_mul_pd(_mm_cvtepi32_pd(_mm_and_si128(words, _mm_set1_epi32(0x7FFFFF))),
                                 _mm_set1_pd(0x1p-23));
    const float* p0 = table + _mm_cvtsi128_si32(k);
    const float* p1 = table + _mm_cvtsi128_si32(_mm_srli_si128(k, 4));
    const __m128d q0 = _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p0))));
    const __m128d q1 = _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p1))));
    const __m128d a = _mm_unpacklo_pd(q0, q1);  // T[k], per lane
    const __m128d b = _mm_unpackhi_pd(q0, q1);  // T[k + 1]
    return _mm_add_pd(a, _mm_mul_pd(_mm_sub_pd(b, a), f));
}

// The words of two consecutive samples: a and a + step (modulo 2^32, as the word wraps).
inline __m128i wordPair(uint32_t a, uint32_t step) {
    return _mm_set_epi32(0, 0, static_cast<int32_t>(a + step), static_cast<int32_t>(a));
}

// v in the two low lanes: what a loop adds to a word pair (a vector add wraps modulo 2^32 per
// lane, as the word does). The loops keep their words in a vector register so: the 32-bit
// build, with six general registers free in a loop, would otherwise keep the step and the
// loop's bounds on the stack.
inline __m128i wordsOf(uint32_t v) { return wordPair(v, 0); }

// The earlier sample's word of a pair.
inline uint32_t firstWord(__m128i words) { return static_cast<uint32_t>(_mm_cvtsi128_si32(words)); }

// out[0], out[1] = value x level rounded to float, replacing them or added to them (Add: the
// sum formed in double and rounded once, as the one-sample store does).
template <bool Add>
inline void storePair(float* out, const float* level, __m128d v) {
    const __m128d l = _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(level))));
    __m128d s = _mm_mul_pd(v, l);
    if constexpr (Add)
        s = _mm_add_pd(_mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(out)))), s);
    _mm_storel_pi(reinterpret_cast<__m64*>(out), _mm_cvtpd_ps(s));
}

#endif

}  // namespace multi_osc

#endif
