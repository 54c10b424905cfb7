// The recipes of the band-limited waveforms: the 513-point sine cycle, each waveform's
// harmonic amplitudes, their normalisation and the fill of a 256-row harmonic table.
// Shared by the oscillator's bank and by every table provider, so all hold the same tables to
// the bit.
#ifndef WAVETABLES_HARMONIC_RECIPES_H
#define WAVETABLES_HARMONIC_RECIPES_H

#include "wavetables/directory.h"

namespace wavetables {

// entry i = 0.5 sin(2 pi i / 512), i = 0..512.
void buildSineTable(float* sine513);
// The amplitudes a_1..a_256 of waveform `waveform` (1..10) before normalisation.
void harmonicAmplitudes(int waveform, float* amplitudes256);
// a_k *= 1 / S with S = sum |a_k| / k.
void normaliseAmplitudes(float* amplitudes256);
// Row r, point i = sum over k = 1..r+1 of a_k sine[(k i) mod 512]; points 0..512 of each row.
void fillHarmonicTable(float* table, const float* amplitudes256, const float* sine513);
// All three steps for one waveform (the amplitudes in a scratch of its own).
void buildHarmonicTable(int waveform, float* table, const float* sine513);

}  // namespace wavetables

#endif
