// The process-wide sample rate and time scales: every instance's open sets them (all
// instances of one host run at one rate, the last writer wins), and the memory size and the
// time scales of every instance are taken from them.
#ifndef MODULES_BIG_DELAY_RATE_SCALES_H
#define MODULES_BIG_DELAY_RATE_SCALES_H

#include <cstring>
#include <mutex>

namespace big_delay::rate {

inline float sampleRateHz = 44100.0f;
inline float secondsScale = 441000.0f;     // samples per Delay_Time sample value in Time(s)
inline float millisecondsScale = 441.0f;   // ... in Time(ms)

// Held by set only, which runs in an instance's open on whichever thread opens it.
inline std::mutex setMutex;

// A value is written only when its bits differ (see set).
inline void storeChanged(float& target, float value) {
    if (std::memcmp(&target, &value, sizeof value) != 0) target = value;
}

// Formed in double, stored as 32-bit floats. A sample value of 0.1 (panel 1) is then one
// second, one millisecond or (with the scale 10) one sample. An open at the rate already set
// writes nothing, so instances of the same rate reading the scales in their status changes
// on other threads are never raced.
inline void set(float rateHz) {
    std::lock_guard<std::mutex> lock(setMutex);
    storeChanged(sampleRateHz, rateHz);
    storeChanged(millisecondsScale, static_cast<float>(static_cast<double>(rateHz) * 0.01));
    storeChanged(secondsScale, static_cast<float>(static_cast<double>(rateHz) * 10.0));
}

}  // namespace big_delay::rate

#endif
