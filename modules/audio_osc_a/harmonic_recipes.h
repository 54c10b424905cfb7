// The recipes of the band-limited waveforms: the 513-point sine cycle, each waveform's
// harmonic amplitudes, their normalisation and the fill of a 256-row harmonic table.
// Shared by the oscillator's bank and by the host's table provider, so both hold the same
// tables to the bit.
#ifndef MODULES_AUDIO_OSC_A_HARMONIC_RECIPES_H
#define MODULES_AUDIO_OSC_A_HARMONIC_RECIPES_H

#include <cstdint>

namespace bank {

inline constexpr int kCyclePoints = 512;     // points 0..511 are one cycle
inline constexpr int kSinePoints = 513;      // point 512 closes the cycle
inline constexpr int kRows = 256;            // row r holds harmonics 1..r+1
inline constexpr int kRowLength = 516;       // 513 used; 513..515 never written or read
inline constexpr int32_t kTableFloats = kRows * kRowLength;  // 132096
inline constexpr int kHarmonicWaveforms = 10;                // list indices 1..10

// Shared-block names by waveform list index (0, the sine, has none).
extern const char* const kBlockNames[kHarmonicWaveforms + 1];

// entry i = 0.5 sin(2 pi i / 512), i = 0..512.
void buildSineTable(float* sine513);
// The amplitudes a_1..a_256 of waveform `waveform` (1..10) before normalisation.
void harmonicAmplitudes(int waveform, float* amplitudes256);
// a_k *= 1 / S with S = sum |a_k| / k.
void normaliseAmplitudes(float* amplitudes256);
// Row r, point i = sum over k = 1..r+1 of a_k sine[(k i) mod 512]; points 0..512 of each row.
void fillHarmonicTable(float* table, const float* amplitudes256, const float* sine513);
// All three steps for one waveform.
void buildHarmonicTable(int waveform, float* table, const float* sine513);

}  // namespace bank

#endif
