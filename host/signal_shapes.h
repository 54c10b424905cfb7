// The host's test signals: sine, square, ramp and noise streams. Each sample comes from the
// clock alone, by integer phase arithmetic and IEEE double operations without any call into
// the maths library, so that every build (the 64-bit Linux one and the 32-bit Windows one)
// gives the same samples to the bit, and a stretch costs a few nanoseconds per sample.
#ifndef HOST_SIGNAL_SHAPES_H
#define HOST_SIGNAL_SHAPES_H

#include <cstdint>

#include "host/signal.h"

namespace host {

// amplitude * sin(2 pi hz t) + offset at t = clock / sampleRate; the phase runs on a 64-bit
// word (2^64 per cycle), so it never drifts however long the render.
Signal sineSignal(double hz, double amplitude, double offset, double sampleRate);
// high for the first half of each cycle (from clock 0), low for the second; with whole hertz
// the edges fall exactly where the half cycles complete.
Signal squareSignal(double hz, double low, double high, double sampleRate);
// from at clock 0 to `to` at clock totalSamples - 1, linearly.
Signal rampSignal(double from, double to, int64_t totalSamples);
// Uniform in [-amplitude, amplitude), a well-mixed hash of seed and clock (no state).
Signal noiseSignal(double amplitude, uint64_t seed);

// The pieces, for the tests: the phase word of hz at sampleRate per sample, and the sine of a
// phase word.
uint64_t phaseStep(double hz, double sampleRate);
double sineOfPhase(uint64_t phase);

}  // namespace host

#endif
