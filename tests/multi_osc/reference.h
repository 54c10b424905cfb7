// Independent computations of what a wave of the multi-oscillator outputs, from the tables
// of the host's table provider and the pitch tables built in the test program.
#ifndef TESTS_MULTI_OSC_REFERENCE_H
#define TESTS_MULTI_OSC_REFERENCE_H

#include <cstdint>
#include <vector>

#include "pitch/pitch_tables.h"

namespace ref {

inline constexpr float kRate = 48000.0f;

// The pitch tables of kRate.
const pitch::RateTables& pitchTables();

// Linear interpolation at a float phase in table units, and at a 32-bit word.
double readFloat(const float* table, double y);
double readWord(const float* table, uint32_t a);
// v cycles as a 32-bit phase word: v 2^32 rounded to nearest, low 32 bits.
uint32_t word(double v);

// The root increment in cycles per sample of a static "Oct" pitch.
double octaveIncrement(float p);

// Samples of one wave of waveform class plain (not pulse) at block rate with static inputs:
// level * table(word(phase0 + p0) + n * word(10 * rootInc * tuning)).
std::vector<double> blockRatePlain(const float* table, double rootInc, float tuning, float p0,
                                   float level, int n, double phase0 = 0.0);
// The same for a pulse waveform: table(a + word(p0)) - table(a).
std::vector<double> blockRatePulse(const float* table, double rootInc, float tuning, float p0,
                                   float level, int n);

// Frequency-domain amplitude of `x` at `hz` (a single DFT bin, Hann-free: whole cycles).
double amplitudeAt(const std::vector<float>& x, double hz, double rate = kRate);

}  // namespace ref

#endif
