// Splitting a delay in samples into a whole part (truncated toward zero) and a fraction.
#ifndef MODULES_BIG_DELAY_DELAY_SPLIT_H
#define MODULES_BIG_DELAY_DELAY_SPLIT_H

#include <cstdint>

namespace big_delay {

struct DelaySplit {
    uint32_t wholeSamples;  // the truncated delay, as an offset modulo 2^32 (see below)
    double fraction;        // x - trunc(x): in [0, 1) for x >= 0, in (-1, 0] for x < 0
};

// The bounds of a delay in samples: the range whose truncation fits a 32-bit signed integer.
// They are kept as variables, not constants, so that the compiler keeps the clamp below as two
// min/max instructions instead of branching to a folded result for each bound.
inline double delayLowestSamples = -2147483648.0;
inline double delayHighestSamples = 2147483647.0;

struct DelayBounds {
    double lowest = delayLowestSamples;
    double highest = delayHighestSamples;
};

// The delay is clamped to that range before the split, so that the conversion is always
// defined. Inside the range the clamp changes nothing: delays beyond the memory wrap through
// the mask as they should. The comparisons are written so that a NaN lands on the lower bound
// -2^31, a multiple of every memory size: a NaN delay reads the sample just written (delay 0,
// fraction 0).
inline DelaySplit splitDelay(double delaySamples, const DelayBounds& bounds) {
    double x = delaySamples > bounds.lowest ? delaySamples : bounds.lowest;
    x = x < bounds.highest ? x : bounds.highest;
    const auto whole = static_cast<int32_t>(x);  // truncation toward zero
    // A negative whole part becomes its two's-complement offset: masking it with the memory
    // mask gives the same position as the mathematical modulo.
    return DelaySplit{static_cast<uint32_t>(whole), x - static_cast<double>(whole)};
}

}  // namespace big_delay

#endif
