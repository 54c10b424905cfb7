// The spectral oscillator's process-wide tables: one cycle of sine and cosine at the global
// Sound Quality size (1024 steps "Normal", 8192 "High"), and the frequency of every semitone
// for the harmonic limit. One copy per library, shared by every instance.
#ifndef MODULES_SPECTRAL_OSC8_SPECTRAL_TABLES_H
#define MODULES_SPECTRAL_OSC8_SPECTRAL_TABLES_H

#include <cstdint>
#include <mutex>

#include "pitch/whole_numbers.h"

namespace spectral_osc8 {

inline constexpr int32_t kNormalTableSize = 1024;
inline constexpr int32_t kHighTableSize = 8192;
inline constexpr int32_t kSemitoneEntries = 720;  // -30 .. just under +30 octaves of 13.75 Hz
inline constexpr int32_t kSemitoneZero = 360;     // the entry of 13.75 Hz (Oct pitch 0)

// N, the steps per cycle of the two tables; 0 before the first build. Read afresh by every
// render call, so a change of Sound Quality reaches every instance at its next call.
extern int32_t spectralTableSize;
// Entry i = sin / cos(2 pi i / N) for i = 0..N: entry N repeats entry 0, so an index below N
// and its successor are both inside the table.
extern float spectralSineTable[kHighTableSize + 1];
extern float spectralCosineTable[kHighTableSize + 1];
// Entry i = 13.75 * 2^((i - 360) / 12) Hz: the Oct pitch (i - 360) / 120 in semitone steps.
extern float semitoneFrequencyTable[kSemitoneEntries];

// Held by an instance's open around its table work (the pitch tables and these), so that
// instances opening on several threads at once build the tables once and an open at the rate
// they were built for writes nothing. Never taken in a status change: a change of Sound
// Quality rewrites the cycle tables for every instance, as the module's users are told.
extern std::mutex tablesOpenMutex;

// Rebuilds the cycle tables at `size` steps unless they already have that size.
void buildSpectralTables(int32_t size);
// Forgets the size, so that the next build runs whatever size it asks for.
void forgetSpectralTables();
void buildSemitoneFrequencyTable();

// The frequency of Oct pitch p to the nearest semitone, in hertz. k = 120 p + 360 is clamped
// to 0..719 before it is rounded (ties to even) and converted, so no pitch reads outside the
// table; NaN takes entry 0, the lowest frequency, as the pitch tables send NaN to their
// lower end.
inline double semitoneFrequency(float p) {
    double k = 120.0 * static_cast<double>(p) + kSemitoneZero;
    k = k >= 0.0 ? (k <= kSemitoneEntries - 1 ? k : kSemitoneEntries - 1) : 0.0;
    return semitoneFrequencyTable[static_cast<int32_t>(pitch::nearestWhole(k))];
}

}  // namespace spectral_osc8

#endif
