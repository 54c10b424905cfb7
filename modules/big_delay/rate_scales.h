// The sample rate's time scales: each instance takes those of the rate it opens at, so that
// instances at different rates in one process each keep their own.
#ifndef MODULES_BIG_DELAY_RATE_SCALES_H
#define MODULES_BIG_DELAY_RATE_SCALES_H

namespace big_delay::rate {

struct Scales {
    float sampleRateHz = 44100.0f;
    float secondsScale = 441000.0f;    // samples per Delay_Time sample value in Time(s)
    float millisecondsScale = 441.0f;  // ... in Time(ms)
};

// Formed in double, stored as 32-bit floats. A sample value of 0.1 (panel 1) is then one
// second, one millisecond or (with the scale 10) one sample.
inline Scales scalesFor(float rateHz) {
    return Scales{rateHz, static_cast<float>(static_cast<double>(rateHz) * 10.0),
                  static_cast<float>(static_cast<double>(rateHz) * 0.01)};
}

}  // namespace big_delay::rate

#endif
