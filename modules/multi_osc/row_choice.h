// Which table row a wave reads for one render call: its Harmonics setting, or the highest
// harmonic count whose top harmonic stays under the frequency limit ("A": from the root
// pitch, "B": from the reference pitch), or no row at all for a removed wave.
#ifndef MODULES_MULTI_OSC_ROW_CHOICE_H
#define MODULES_MULTI_OSC_ROW_CHOICE_H

#include <cstdint>

#include "wavetables/directory.h"

namespace multi_osc {

inline constexpr int kMaxHarmonics = wavetables::kRows;
using wavetables::kDirectoryEntries;
using wavetables::kRowFloats;
inline constexpr int kNoiseWaveform = 255;

enum class LimitSystem { Off, A, B };

// The list value as a system: 0 "OFF", 2 "B"; any other value reads as the default "A".
LimitSystem limitSystemOf(int listValue);

// maxHarmonics from the Harmonics list value v: v + 1, at least 1; values beyond the list's
// last entry (255) are held at 256 so that no row past the table's last is ever chosen.
int maxHarmonicsOf(int listValue);

// The limit for a "Freq Limit (Hz)" sample value: 10 x the value, 1.0 when not above 1.0
// (NaN included).
float limitHzOf(float pinValue);

// The harmonic count for wave `wave` (1-based), or 0: the wave is removed this call.
// referenceHz is limitFrequency of the reference pitch, tuning the wave's Tuning sample.
int harmonicCount(int wave, LimitSystem system, bool removeFlag, double referenceHz,
                  float tuning, float limitHz, int maxHarmonics);

// What a wave of this waveform reads; `table` null when it reads nothing.
enum class WaveClass { Plain, Pulse, Noise, Silent };
struct TableChoice {
    WaveClass waveClass;
    const float* table;
};

// The table (row) for waveform index w and harmonic count h, from the directory. An index
// outside the waveform list (not 0..20, nor 255 on wave 1) and a null entry read nothing:
// the wave is silent.
TableChoice chooseTable(const float* const* directory, int waveform, int wave, int harmonics);

}  // namespace multi_osc

#endif
