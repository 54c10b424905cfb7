// The exponential pitch tables shared by every oscillator: pitch values (one volt per octave
// from 13.75 Hz, one kilohertz per volt, or one hertz per volt) become phase increments in
// cycles per sample, and "Oct" pitches a frequency to a tenth of a semitone for the harmonic
// limit. One process-wide set per library, built for one sample rate at a time.
#ifndef PITCH_PITCH_TABLES_H
#define PITCH_PITCH_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "pitch/floor_split.h"
#include "pitch/whole_numbers.h"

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

// Process-wide values (one copy per library).
extern double octaveBase;       // 13.75 / sample rate: the increment of 0 V in "Oct" mode
extern StepPair stepTable[256];
extern float octaveTable[kOctaveMax - kOctaveMin + 1];  // 2^k for octave k = -30..30
extern float pitchFrequencyTable[kPitchFrequencyEntries];
extern float kiloHertzFactor;   // 10000 / sample rate
extern float hertzFactor;       // 10 / sample rate
extern float tableSampleRate;   // the rate stepTable was last built for; 0 before

// The one way a module (or a test) readies the tables for the rate it opens at: sets
// octaveBase and the two linear factors, and rebuilds the tables only when the rate differs
// from tableSampleRate, so that every instance shares the tables of the last rate opened.
// Returns whether the tables were rebuilt. Opens on several threads may call it at once: it
// holds a lock while it works (open only, never a process call), and at the rate the tables
// already have it writes nothing, so instances rendering meanwhile read undisturbed.
bool prepare(float sampleRate);

// The steps of prepare: octaveBase and the two linear factors from the host's sample rate;
// the frequency table; octaveTable and stepTable from the current octaveBase.
void setSampleRate(float sampleRate);
void buildPitchFrequencyTable();
void buildPitchTables();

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

// The "Oct" increment of pitch p, in cycles per sample.
template <Rounding R>
inline double octaveIncrement(float p) {
    const double x = 2560.0 * static_cast<double>(p);
    int32_t i;
    double f;  // [0,1) after floor, [-0.5,0.5] after nearest
    if constexpr (R == Rounding::Floor) {
        const FloorSplit<int32_t> s = floorSplit(x, kStepMin, kStepMaxFloor);
        i = s.index;
        f = s.fraction;
    } else {
        // Below the span (and NaN, which fails the compare) the lowest step exactly, as with
        // floor; a select and a min, no branch.
        const double above = x >= kStepMinNearest ? x : kStepMin;
        const double clamped = std::min(above, kStepMaxNearest);
        i = static_cast<int32_t>(nearestWhole(clamped));  // ties to even
        f = clamped - i;
    }
    const StepPair& s = stepTable[i & 255];
    return (static_cast<double>(s.slope) * f + s.base) * octaveTable[(i >> 8) - kOctaveMin];
}

inline double octaveIncrement(float p, Rounding r) {
    return r == Rounding::Floor ? octaveIncrement<Rounding::Floor>(p)
                                : octaveIncrement<Rounding::Nearest>(p);
}

// "Khz" and "Hz" increments: p times the mode's factor.
inline double linearIncrement(float p, int mode) {
    return static_cast<double>(p) * (mode == kKhz ? kiloHertzFactor : hertzFactor);
}

// The frequency in hertz the harmonic limit uses. "Oct": the table entry of the nearest tenth
// of a semitone, its index clamped to 0..7199 (NaN takes entry 0).
inline double limitFrequency(float p, int mode) {
    if (mode == kHz) return 10.0 * p;
    if (mode == kKhz) return 10000.0 * p;
    double k = 1200.0 * static_cast<double>(p) + 3600.0;
    k = k >= 0.0 ? (k <= kPitchFrequencyEntries - 1 ? k : kPitchFrequencyEntries - 1) : 0.0;
    return pitchFrequencyTable[static_cast<int32_t>(nearestWhole(k))];
}

}  // namespace pitch

#endif
