// Analogue pitch drift: a factor near 1 that glides in a straight line, one step per render
// call, toward a random target drawn every driftPeriod samples. The random generator's state
// is library-wide: every instance's render calls advance it in turn.
#ifndef MODULES_MULTI_OSC_DRIFT_H
#define MODULES_MULTI_OSC_DRIFT_H

#include <atomic>
#include <cstdint>

namespace multi_osc {

// A value in [-0.015, 0.015): the next state of the library-wide generator (initially
// 554284), read as a signed integer times 0.03 / 2^32. Instances rendering on several threads
// advance the one state without a lock: each draw replaces the state it read by its
// successor atomically, so no draw is lost or taken twice, and on one thread the sequence is
// the generator's own.
float driftRandom();
// For tests of the sequence: the library's present state.
std::atomic<uint32_t>& driftRandomState();

// Seconds between targets of the "Analogue Drift Rate(s)" list values 0..14.
inline constexpr int kDriftRates = 15;
double driftRateSeconds(int listValue);

struct Drift {
    float active = 0.0f;  // nonzero while drift runs: the static depth, or 1.0 streaming
    float current = 1.0f;
    float target = 1.0f;
    float step = 0.0f;
    uint32_t counter = 0;
    uint32_t period = 0;
    uint32_t blocks = 0;

    // Open: half a second between targets, at rest on 1.0.
    void open(float sampleRate, int32_t blockSize);
    void setDepth(bool streaming, float value);
    void setRate(int listValue, float sampleRate, int32_t blockSize);
    // Once per render call of `count` samples, with the depth sample at the call's start.
    float advance(float depth, int32_t count);
};

}  // namespace multi_osc

#endif
