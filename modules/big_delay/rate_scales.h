// The sample rate's time scales: each instance takes those of the rate it opens at, so that
// instances at different rates in one process each keep their own. The three Time Modes'
// units are declared to hosts with Delay_Time's reach (pins.cpp): the module's scales and
// what hosts hold a delay to come from this one table.
#ifndef MODULES_BIG_DELAY_RATE_SCALES_H
#define MODULES_BIG_DELAY_RATE_SCALES_H

#include "frame/module_traits.h"

namespace big_delay::rate {

// Delay in samples per unit of Delay_Time sample value, by Time Mode: rate x 10 in Time(s),
// rate x 0.01 in Time(ms), 10 in Samples. A sample value of 0.1 (panel 1) is then one
// second, one millisecond or one sample.
inline constexpr frame::TimeUnit kTimeUnits[] = {{0, 10.0, 0.0}, {1, 0.01, 0.0}, {2, 0.0, 10.0}};
inline constexpr int32_t kTimeUnitCount = 3;

struct Scales {
    float sampleRateHz = 44100.0f;
    float secondsScale = 441000.0f;    // samples per Delay_Time sample value in Time(s)
    float millisecondsScale = 441.0f;  // ... in Time(ms)
    float samplesScale = 10.0f;        // ... in Samples
};

// Formed in double, stored as 32-bit floats.
inline Scales scalesFor(float rateHz) {
    return Scales{rateHz, frame::samplesPerValue(kTimeUnits[0], rateHz), frame::samplesPerValue(kTimeUnits[1], rateHz),
                  frame::samplesPerValue(kTimeUnits[2], rateHz)};
}

}  // namespace big_delay::rate

#endif
