// The exponential pitch tables shared by every oscillator: pitch values (one volt per octave
// from 13.75 Hz, one kilohertz per volt, or one hertz per volt) become phase increments in
// cycles per sample, and "Oct" pitches a frequency to a tenth of a semitone for the harmonic
// limit. One set per sample rate, shared by every instance of a library at that rate.
#ifndef PITCH_PITCH_TABLES_H
#define PITCH_PITCH_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "dsp/floor_split.h"
#include "dsp/whole_numbers.h"

namespace pitch {

enum PitchMode : int { kOct = 0, kKhz = 1, kHz = 2 };

// One linear segment per 1/256 octave: increment = slope * f + base. Pair order as stored.
struct StepPair {
    float slope;
    float base;
};

inline constexpr int kOctaveMin = -30;
inline constexpr int kOctaveMax = 30;
inline constexpr int kPitchFrequencyEntries = 7200;  // ten-cent steps, -30..+30 octaves

// What depends on the sample rate, made once per rate (tablesFor) and never rewritten.
struct RateTables {
    double octaveBase = 0.0;       // 13.75 / sample rate: the increment of 0 V in "Oct" mode
    float kiloHertzFactor = 0.0f;  // 10000 / sample rate
    float hertzFactor = 0.0f;      // 10 / sample rate
    StepPair steps[256] = {};      // 2^(j/256) octaveBase, as linear segments
};

// The tables no rate changes, built with the first set of rate tables and never again.
extern float octaveTable[kOctaveMax - kOctaveMin + 1];  // 2^k for octave k = -30..30
extern float pitchFrequencyTable[kPitchFrequencyEntries];

// The one owner of the pitch tables: the set for `sampleRate`, made the first time any
// instance (or test) asks for that rate and kept unchanged while the library is loaded, so
// that instances at different rates in one process each read their own. An instance asks at
// open and keeps the reference; asking locks and may allocate, never in a process call.
const RateTables& tablesFor(float sampleRate);

enum class Rounding { Floor, Nearest };

// Range guard: x = 2560 p is clamped before any conversion to the span the tables cover,
// steps -7680 (octave -30, step 0) to 7935 (octave 30, step 255), p from -3.0 to just under
// 3.1. The bounds are the last doubles that still floor, or round to nearest, into that span,
// so every covered pitch is converted as it is and only what lies beyond is clamped. NaN
// clamps to the lower end. So no pitch reads outside the tables or converts a float to an
// integer out of range. (Doubles between 4096 and 8192 are 2^-40 apart.)
inline constexpr double kStepMin = -7680.0;                      // floors to -7680
inline constexpr double kStepMaxFloor = 7936.0 - 0x1p-40;        // floors to 7935
inline constexpr double kStepMinNearest = -7680.5;               // ties to even: -7680
// (below kStepMinNearest, nearest rounding takes kStepMin itself)
inline constexpr double kStepMaxNearest = 7935.5 - 0x1p-40;      // rounds to 7935

// The "Oct" increment of pitch p, in cycles per sample at the tables' rate.
template <Rounding R>
inline double octaveIncrement(const RateTables& t, float p) {
    const double x = 2560.0 * static_cast<double>(p);
    int32_t i;
    double f;  // [0,1) after floor, [-0.5,0.5] after nearest
    if constexpr (R == Rounding::Floor) {
        const dsp::FloorSplit<int32_t> s = dsp::floorSplit(x, kStepMin, kStepMaxFloor);
        i = s.index;
        f = s.fraction;
    } else {
        // Below the span (and NaN, which fails the compare) the lowest step exactly, as with
        // floor; a select and a min, no branch.
        const double above = x >= kStepMinNearest ? x : kStepMin;
        const double clamped = std::min(above, kStepMaxNearest);
        i = static_cast<int32_t>(dsp::nearestWhole(clamped));  // ties to even
        f = clamped - i;
    }
    const StepPair& s = t.steps[i & 255];
    return (static_cast<double>(s.slope) * f + s.base) * octaveTable[(i >> 8) - kOctaveMin];
}

inline double octaveIncrement(const RateTables& t, float p, Rounding r) {
    return r == Rounding::Floor ? octaveIncrement<Rounding::Floor>(t, p)
                                : octaveIncrement<Rounding::Nearest>(t, p);
}

// "Khz" and "Hz": the mode's factor, and the increment p times it.
inline float linearFactor(const RateTables& t, int mode) {
    return mode == kKhz ? t.kiloHertzFactor : t.hertzFactor;
}
inline double linearIncrement(const RateTables& t, float p, int mode) {
    return static_cast<double>(p) * linearFactor(t, mode);
}

// The frequency in hertz the harmonic limit uses. "Oct": the table entry of the nearest tenth
// of a semitone, its index clamped to 0..7199 (NaN takes entry 0).
inline double limitFrequency(float p, int mode) {
    if (mode == kHz) return 10.0 * p;
    if (mode == kKhz) return 10000.0 * p;
    double k = 1200.0 * static_cast<double>(p) + 3600.0;
    k = k >= 0.0 ? (k <= kPitchFrequencyEntries - 1 ? k : kPitchFrequencyEntries - 1) : 0.0;
    return pitchFrequencyTable[static_cast<int32_t>(dsp::nearestWhole(k))];
}

}  // namespace pitch

#endif
