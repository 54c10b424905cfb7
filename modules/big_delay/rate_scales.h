// The process-wide sample rate and time scales: every instance's open writes them (all
// instances of one host run at one rate, the last writer wins), and the memory size and the
// time scales of every instance are taken from them.
#ifndef MODULES_BIG_DELAY_RATE_SCALES_H
#define MODULES_BIG_DELAY_RATE_SCALES_H

namespace big_delay::rate {

inline float sampleRateHz = 44100.0f;
inline float secondsScale = 441000.0f;     // samples per Delay_Time sample value in Time(s)
inline float millisecondsScale = 441.0f;   // ... in Time(ms)

// Formed in double, stored as 32-bit floats. A sample value of 0.1 (panel 1) is then one
// second, one millisecond or (with the scale 10) one sample.
inline void set(float rateHz) {
    sampleRateHz = rateHz;
    millisecondsScale = static_cast<float>(static_cast<double>(rateHz) * 0.01);
    secondsScale = static_cast<float>(static_cast<double>(rateHz) * 10.0);
}

}  // namespace big_delay::rate

#endif
