#include "modules/multi_osc/drift.h"

#include <algorithm>
#include <cmath>

#include "dsp/magnitude.h"

namespace multi_osc {

// Lock-free on every target (a lock here would stall the render call that draws).
static_assert(std::atomic<uint32_t>::is_always_lock_free);

std::atomic<uint32_t>& driftRandomState() {
    static std::atomic<uint32_t> state{554284u};
    return state;
}

float driftRandom() {
    std::atomic<uint32_t>& state = driftRandomState();
    // Relaxed: the state orders nothing else; the exchange only keeps each step whole.
    uint32_t s = state.load(std::memory_order_relaxed);
    uint32_t next;
    do {
        next = s * 196314165u + 907633515u;  // modulo 2^32
    } while (!state.compare_exchange_weak(s, next, std::memory_order_relaxed));
    return static_cast<float>(static_cast<double>(static_cast<int32_t>(next)) *
                              static_cast<double>(6.984919e-12f));
}

double driftRateSeconds(int listValue) {
    static constexpr double seconds[kDriftRates] = {0.01, 0.02, 0.04, 0.1, 0.2, 1.0 / 3.0, 0.5, 1,
                                                    2,    3,    4,    6,   10,  20,        40};
    // A value outside the list (only from the host) takes the nearest entry.
    return seconds[std::clamp(listValue, 0, kDriftRates - 1)];
}

// A block size of at least 1 for the divisions below.
static uint32_t blockOf(int32_t blockSize) { return static_cast<uint32_t>(std::max(blockSize, 1)); }

// Sample rate times seconds, truncated toward zero; held inside 0..2^32-1.
static uint32_t periodOf(float sampleRate, double seconds) {
    const double samples = static_cast<double>(sampleRate) * seconds;
    return samples >= 0.0 ? static_cast<uint32_t>(std::min(samples, 4294967295.0)) : 0u;
}

void Drift::open(float sampleRate, int32_t blockSize) {
    period = periodOf(sampleRate, 0.5);
    blocks = period / blockOf(blockSize);
    counter = 0;
    current = target = 1.0f;
    step = 0.0f;
}

void Drift::setDepth(bool streaming, float value) {
    if (streaming) {
        active = 1.0f;
        return;
    }
    active = value;
    if (value == 0.0f) current = 1.0f;  // back to the undrifted pitch at once
}

void Drift::setRate(int listValue, float sampleRate, int32_t blockSize) {
    period = std::max(periodOf(sampleRate, driftRateSeconds(listValue)), blockOf(blockSize));
    counter = period;  // the next render call draws a new target
    blocks = period / blockOf(blockSize);
}

float Drift::advance(float depth, int32_t count) {
    counter += static_cast<uint32_t>(count);
    if (counter >= period) {
        counter = 0;
        // A non-finite depth sample (only from a broken input) draws no target at all.
        const double d = std::isfinite(depth) ? depth : 0.0;
        target = static_cast<float>(1.0 + static_cast<double>(driftRandom()) * d);
        const double distance = dsp::magnitude(static_cast<double>(target) - current);
        // With no whole block in a period (block size above half the rate at open) the step
        // is the whole distance: the glide jumps to the target instead of dividing by zero
        // (0/0 would make the factor NaN).
        step = static_cast<float>(blocks != 0 ? distance / blocks : distance);
    }
    if (current < target) {
        current = static_cast<float>(static_cast<double>(current) + step);
        if (current > target) current = target;
    } else {
        current = static_cast<float>(static_cast<double>(current) - step);
        if (current < target) current = target;
    }
    return current;
}

}  // namespace multi_osc
