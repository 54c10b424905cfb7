// The spectral oscillator's process-wide tables: one cycle of sine and cosine at each Sound
// Quality size (1024 steps "Normal", 8192 "High") with the library-wide choice between them,
// and the frequency of every semitone for the harmonic limit. One copy per library, shared by
// every instance.
#ifndef MODULES_SPECTRAL_OSC8_SPECTRAL_TABLES_H
#define MODULES_SPECTRAL_OSC8_SPECTRAL_TABLES_H

#include <cstdint>

#include "dsp/whole_numbers.h"

namespace spectral_osc8 {

inline constexpr int32_t kNormalTableSize = 1024;
inline constexpr int32_t kHighTableSize = 8192;
inline constexpr int32_t kSemitoneEntries = 720;  // -30 .. just under +30 octaves of 13.75 Hz
inline constexpr int32_t kSemitoneZero = 360;     // the entry of 13.75 Hz (Oct pitch 0)

// One cycle of sine and cosine at N steps: entry i = sin / cos(2 pi i / N) for i = 0..N;
// entry N repeats entry 0, so an index below N and its successor are both inside the table.
template <int32_t N>
struct CycleTable {
    float sine[N + 1];
    float cosine[N + 1];
};

// What a render call reads: the table of the current Sound Quality, taken once per call.
struct CycleView {
    int32_t size;  // N
    const float* sine;
    const float* cosine;
};

// Entry i = 13.75 * 2^((i - 360) / 12) Hz: the Oct pitch (i - 360) / 120 in semitone steps.
extern float semitoneFrequencyTable[kSemitoneEntries];

// The tables of both Sound Quality sizes and the semitone table, built once, by the first
// open of the library, and never rewritten. Later opens find them ready.
void prepareSpectralTables();

// The library-wide Sound Quality (0 "Normal", 1 "High") is a choice between the two tables
// made at the first open, never a rewrite of them: a change by any instance reaches every
// instance at its next render call, and a call on another thread meanwhile reads one whole
// table. Before the first open, and after an open at a sample rate other than the last one
// opened, it is "Normal".
void selectSoundQuality(int quality);
CycleView currentCycleTable();
// Called by every open with its rate: a rate other than the last opened selects "Normal".
void noteOpenRate(float sampleRate);

// The frequency of Oct pitch p to the nearest semitone, in hertz. k = 120 p + 360 is clamped
// to 0..719 before it is rounded (ties to even) and converted, so no pitch reads outside the
// table; NaN takes entry 0, the lowest frequency, as the pitch tables send NaN to their
// lower end.
inline double semitoneFrequency(float p) {
    double k = 120.0 * static_cast<double>(p) + kSemitoneZero;
    k = k >= 0.0 ? (k <= kSemitoneEntries - 1 ? k : kSemitoneEntries - 1) : 0.0;
    return semitoneFrequencyTable[static_cast<int32_t>(dsp::nearestWhole(k))];
}

}  // namespace spectral_osc8

#endif
