// Reading one cycle of a table (points 0..511, point 512 closing the cycle) by linear
// interpolation: at a float phase in table units (512 per cycle), or at a 32-bit phase word
// (2^32 per cycle). Also the conversions between phases in cycles and phase words.
#ifndef MODULES_MULTI_OSC_TABLE_READING_H
#define MODULES_MULTI_OSC_TABLE_READING_H

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "dsp/floor_split.h"
#include "dsp/magnitude.h"
#include "dsp/whole_numbers.h"

namespace multi_osc {

inline constexpr int kCycleMask = 511;

// value = T[k] + (T[k+1] - T[k]) f with k = floor(y) & 511, f = y - floor(y), in double.
// The position folds exactly wherever floor(y) fits a 32-bit integer (2^22 cycles either way);
// only a NaN (to the lower end) or a phase beyond that range, which only absurd inputs give,
// is clamped first, so that the conversion is never undefined. Two min/max, no branch.
inline double readTable(const float* table, double y) {
    const dsp::FloorSplit<int32_t> at = dsp::floorSplit(y, dsp::kInt32FloorLow, dsp::kInt32FloorHigh);
    const float* p = table + (at.index & kCycleMask);
    const double a = p[0];
    return a + (static_cast<double>(p[1]) - a) * at.fraction;
}

// k = the top nine bits of the word; f = its low 23 bits as a fraction (exact in a float).
inline double readTableFixed(const float* table, uint32_t word) {
    const float* p = table + (word >> 23);
    const double f = static_cast<double>(static_cast<int32_t>(word & 0x7FFFFFu)) * 0x1p-23;
    const double a = p[0];
    return a + (static_cast<double>(p[1]) - a) * f;
}

// The phase word of v cycles: v 2^32 rounded to the nearest integer, ties to even, modulo
// 2^32. Beyond 2^31 cycles v is first reduced by its floor (exact in double, and the product
// of the remainder rounds to the same low 32 bits); NaN and infinities give the word 0. The
// low 32 bits of the rounded product r (|r| < 2^63) are r less its whole multiples of 2^32,
// all exact in double, so no 64-bit conversion is needed (the 32-bit build has none).
inline uint32_t phaseWord(double v) {
    if (!(dsp::magnitude(v) < 2147483648.0)) v = std::isfinite(v) ? v - dsp::floorWhole(v) : 0.0;
    const double r = dsp::nearestWhole(v * 4294967296.0);
    const double low = r - dsp::floorWhole(r * 0x1p-32) * 4294967296.0;  // [0, 2^32)
    return static_cast<uint32_t>(static_cast<int32_t>(low - 2147483648.0)) + 0x80000000u;
}

// A phase word read back as cycles: the word as a signed 32-bit integer times 2^-32.
inline double wordPhase(uint32_t word) {
    return static_cast<double>(static_cast<int32_t>(word)) * 0x1p-32;
}

// The fractional part r - floor(r) kept between calls; a non-finite phase (only from NaN or
// infinite inputs) restarts at 0 instead of poisoning every later call.
inline double wrapPhase(double r) {
    const double w = r - dsp::floorWhole(r);
    return std::isfinite(w) ? w : 0.0;
}

}  // namespace multi_osc

#endif
