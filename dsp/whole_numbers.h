// Rounding doubles to whole numbers without the maths library: the same result, to the bit, as
// std::nearbyint (in the default rounding mode, ties to even) and std::floor, from plain IEEE
// additions on every build. The 32-bit Windows build's library does both on the x87 unit and
// changes its control word twice per call (nearbyint also clears its exceptions), which costs
// more than the rest of a short render call.
#ifndef DSP_WHOLE_NUMBERS_H
#define DSP_WHOLE_NUMBERS_H

#include <cmath>

#include "dsp/magnitude.h"

namespace dsp {

// Adding and taking away 2^52 (with x's sign) rounds any |x| < 2^52 to the nearest whole
// number: the sum lies where doubles are whole numbers apart. From 2^52 on every double is
// whole already; a NaN stays NaN and an infinity stays infinite.
inline double nearestWhole(double x) {
    constexpr double kWhole = 4503599627370496.0;  // 2^52
    if (!(magnitude(x) < kWhole)) return x;
    const double magic = x < 0.0 ? -kWhole : kWhole;
    const double nearest = (x + magic) - magic;
    // -0.4 rounds to -0.0 as nearbyint gives it; the sum alone would give +0.0.
    return nearest == 0.0 ? std::copysign(0.0, x) : nearest;
}

// The nearest whole number, one less where that lies above x.
inline double floorWhole(double x) {
    const double nearest = nearestWhole(x);
    return nearest > x ? nearest - 1.0 : nearest;
}

}  // namespace dsp

#endif
