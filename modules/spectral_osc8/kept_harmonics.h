// The harmonic limit: how many of the eight harmonics stay under `limitHz` for the
// fundamental of the first pitch sample of a render call.
#ifndef MODULES_SPECTRAL_OSC8_KEPT_HARMONICS_H
#define MODULES_SPECTRAL_OSC8_KEPT_HARMONICS_H

#include <cstdint>

#include "modules/spectral_osc8/spectral_tables.h"
#include "pitch/pitch_tables.h"

namespace spectral_osc8 {

inline constexpr int32_t kHarmonics = 8;

// The fundamental in hertz of pitch p: Hz mode 10 p, Oct mode the nearest semitone, and Khz
// mode 10000 p for mode 1 and for every value other than 0 and 2.
inline double fundamentalHz(float p, int32_t pitchMode) {
    if (pitchMode == pitch::kHz) return 10.0 * static_cast<double>(p);
    if (pitchMode == pitch::kOct) return semitoneFrequency(p);
    return 10000.0 * static_cast<double>(p);
}

// Harmonics 1..n are kept, n = limitHz / f0 truncated toward zero, when 0 <= n <= 7; every
// other n (negative, or 8 and more) keeps all eight, and so does f0 = 0. The quotient is
// tested before it is converted: a NaN, infinite or huge quotient is never converted, and
// quotients in (-1, 0) truncate to n = 0 (a negative fundamental beyond the limit removes
// everything, as a positive one does).
inline int32_t harmonicsUnderLimit(float limitHz, double f0) {
    if (f0 == 0.0) return kHarmonics;
    const double q = static_cast<double>(limitHz) / f0;
    if (!(q > -1.0 && q < kHarmonics)) return kHarmonics;
    return static_cast<int32_t>(q);
}

}  // namespace spectral_osc8

#endif
