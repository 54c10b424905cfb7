// The per-sample loops of one wave, one template per case: the waveform class, where the
// phase offset or pulse width comes from, where the increment comes from and whether the
// wave is written or added. Everything decided per call is a template argument or a value
// held in a register, so the loops hold only arithmetic.
#ifndef MODULES_MULTI_OSC_RENDER_KERNELS_H
#define MODULES_MULTI_OSC_RENDER_KERNELS_H

#include <cstdint>

#include "modules/multi_osc/noise.h"
#include "modules/multi_osc/table_reading.h"
#include "modules/multi_osc/word_pair.h"

namespace multi_osc::kernel {

// The value of a wave's sample is formed in double and rounded once where it is stored: it
// replaces the output sample, or is added to it (the four-wave mix).
template <bool Add>
inline void store(float* out, int32_t n, double v) {
    if constexpr (Add)
        out[n] = static_cast<float>(static_cast<double>(out[n]) + v);
    else
        out[n] = static_cast<float>(v);
}

// Block rate, static offset: the table at a 32-bit phase word; returns the word after.
// Samples go in pairs through word_pair.h where there is SSE2 (every x86 build), the last
// one alone; each sample gets exactly the one-sample result.
template <bool Add>
inline uint32_t fixedPlain(const float* table, uint32_t a, uint32_t step, const float* level,
                           float* out, int32_t count) {
    int32_t n = 0;
#ifdef ZR_SSE2
    __m128i words = wordPair(a, step);
    const __m128i pairStep = wordsOf(2 * step);
    for (; n + 1 < count; n += 2) {
        storePair<Add>(out + n, level + n, readTableFixedPair(table, words));
        words = _mm_add_epi32(words, pairStep);  // wraps modulo one cycle
    }
    a = firstWord(words);
#endif
    for (; n < count; ++n) {
        store<Add>(out, n, readTableFixed(table, a) * level[n]);
        a += step;
    }
    return a;
}

// Block rate, static pulse width w: the table at a + w minus the table at a.
template <bool Add>
inline uint32_t fixedPulse(const float* table, uint32_t a, uint32_t width, uint32_t step,
                           const float* level, float* out, int32_t count) {
    int32_t n = 0;
#ifdef ZR_SSE2
    __m128i words = wordPair(a, step);
    const __m128i pairStep = wordsOf(2 * step);
    const __m128i shift = wordsOf(width);
    for (; n + 1 < count; n += 2) {
        const __m128d shifted = readTableFixedPair(table, _mm_add_epi32(words, shift));
        storePair<Add>(out + n, level + n, _mm_sub_pd(shifted, readTableFixedPair(table, words)));
        words = _mm_add_epi32(words, pairStep);
    }
    a = firstWord(words);
#endif
    for (; n < count; ++n) {
        store<Add>(out, n, (readTableFixed(table, a + width) - readTableFixed(table, a)) * level[n]);
        a += step;
    }
    return a;
}

// Float phase y in table units (512 per cycle).
enum class Form {
    PlainFolded,     // waveforms 0..10, the static offset already in y: table at y
    PlainStreaming,  // waveforms 0..10: table at y + 512 PW[n]
    Pulse            // waveforms 11..20: table at y + 512 PW[n] minus table at y
};

// The increment of y after sample n: a constant (block rate, 512 x the wave's increment), or
// incrementBuffer[n] x Tuning[n] (the per-sample routines).
struct ConstantStep {
    double step;
    double at(int32_t) const { return step; }
};
struct PerSampleStep {
    const float* increment;  // root increments in table units
    const float* tuning;
    double at(int32_t n) const { return static_cast<double>(increment[n]) * tuning[n]; }
};

template <Form F, bool Add, class Step>
inline double floatWave(const float* table, double y, const float* pw, Step step,
                        const float* level, float* out, int32_t count) {
    for (int32_t n = 0; n < count; ++n) {
        double v;
        if constexpr (F == Form::PlainFolded) {
            v = readTable(table, y);
        } else if constexpr (F == Form::PlainStreaming) {
            v = readTable(table, y + 512.0 * pw[n]);
        } else {
            v = readTable(table, y + 512.0 * pw[n]) - readTable(table, y);
        }
        store<Add>(out, n, v * level[n]);
        y += step.at(n);
    }
    return y;
}

// Noise: independent of phase, tuning and limit; the level applies per sample.
template <bool Add>
inline void noiseWave(NoiseGenerator& noise, const float* level, float* out, int32_t count) {
    for (int32_t n = 0; n < count; ++n)
        store<Add>(out, n, noise.next() * level[n]);
}

}  // namespace multi_osc::kernel

#endif
