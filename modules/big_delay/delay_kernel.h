// The delay render loop as a free function over a delay line and a stretch of buffers: one
// template over time source, read kind and feedback source, which the module's seven delay
// functions call and a test or a benchmark can run without a module.
#ifndef MODULES_BIG_DELAY_DELAY_KERNEL_H
#define MODULES_BIG_DELAY_DELAY_KERNEL_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "modules/big_delay/delay_split.h"

namespace big_delay {

// The three axes of the delay render loop.
enum class TimeSource {
    PerCall,    // Time[0] x timeScale, split once per call (Static Time)
    Fixed,      // delayTimeValue x timeScale, split once per call
    PerSample   // Time[i] x timeScale, split every sample
};
enum class ReadKind {
    Whole,        // the sample written d samples ago
    Interpolated  // linear between d and d + 1 samples ago by the fraction
};
enum class FeedbackSource {
    None,       // no feedback path; filterState is 0 after the call
    Constant,   // dampingValue and feedbackValue
    PerSample   // Damp[i] and Fbk[i]
};

// The ring of memory: the sample written k samples ago lies at (writeIndex + k) & mask,
// because the write position moves downward; and the damping filter's output. Both are kept
// between calls.
struct DelayLine {
    float* memory;
    uint32_t mask;
    uint32_t writeIndex;
    float filterState;
};

// One stretch's buffers, each from its first sample, and its length.
struct DelayStretch {
    const float* in;
    const float* time;
    const float* feedback;
    const float* damping;
    float* out;
    int32_t n;
};

// What the static inputs give: the delay in samples per unit of Delay_Time sample value, and
// the last static Delay_Time, Damping and Fbk values.
struct DelayConstants {
    double timeScale;
    float delayTimeValue;
    float dampingValue;
    float feedbackValue;
};

namespace detail {
// The 32-bit float nearest to 1e-5, used in double arithmetic.
constexpr double kDenormalGuard = static_cast<double>(1e-5f);
// No NaN or infinite sample enters the memory or the feedback path: stored there it would
// recirculate for good and the delay would output NaN until it is switched off.
//
// An input sample that is not finite reads as 0; finite ones pass bit for bit. Integer
// arithmetic on the bits, so that no compiler makes a branch of it: |x|'s bits less the
// infinity's are negative exactly when x is finite, and the sign, spread over the word, masks
// the sample.
inline float finiteOrZero(float x) {
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    const auto belowInfinity = static_cast<int32_t>((bits & 0x7fffffffu) - 0x7f800000u);
    bits &= static_cast<uint32_t>(belowInfinity >> 31);
    std::memcpy(&x, &bits, sizeof x);
    return x;
}
// The feedback path is held to the pins' ranges: damping 0..1 and feedback -1..1. Beyond
// them the loop has a gain above one (a damping above 1 or below -1 makes the filter itself
// unstable) and grows until the memory holds inf and then NaN for good, from finite input.
// Inside the ranges nothing changes. A NaN reads as 0 (the comparison in max(0, x) fails for
// it) and an infinity as its end of the range, like any other value beyond it. Min and max
// only, off the filter's loop-carried path.
inline double clampDamping(float d) { return std::min(std::max(0.0f, d), 1.0f); }
inline double clampFeedback(float g) { return std::copysign(std::min(std::max(0.0f, std::fabs(g)), 1.0f), g); }
}  // namespace detail

// Per sample: write the input, read the delayed sample (so a delay of 0 returns the current
// input), output it, then add the damped feedback to the sample just written. Arithmetic is in
// double; output and memory samples are rounded to float where stored, filterState once at
// the end of the call.
// Whether a call's input may hold a sample that is not finite, settled once per call
// (allFinite), so that the per-sample loop of finite input carries no mask.
enum class InputCheck { Finite, Masked };

// Every sample of x[0..n) finite: a compare and an AND per sample, which the compiler runs on
// whole vectors; NaN fails the compare.
inline bool allFinite(const float* x, int32_t n) {
    int32_t finite = 1;
    for (int32_t i = 0; i < n; ++i) finite &= std::fabs(x[i]) <= 3.40282346638528859812e+38f ? 1 : 0;
    return finite != 0;
}

template <TimeSource T, ReadKind R, FeedbackSource F, InputCheck C = InputCheck::Masked>
inline void runDelay(DelayLine& line, const DelayStretch& stretch, const DelayConstants& c) {
    using namespace detail;
    float* const memory = line.memory;
    const uint32_t mask = line.mask;
    const float* const in = stretch.in;
    const float* const time = stretch.time;
    const float* const fbk = stretch.feedback;
    const float* const damp = stretch.damping;
    float* const out = stretch.out;
    const double scale = c.timeScale;
    const DelayBounds bounds;

    DelaySplit perCall{0, 0.0};
    if constexpr (T == TimeSource::PerCall) perCall = splitDelay(static_cast<double>(time[0]) * scale, bounds);
    if constexpr (T == TimeSource::Fixed) perCall = splitDelay(static_cast<double>(c.delayTimeValue) * scale, bounds);
    const double dampingConst = clampDamping(c.dampingValue);
    const double gainConst = clampFeedback(c.feedbackValue);

    uint32_t w = line.writeIndex;
    double state = line.filterState;
    for (int32_t i = 0; i < stretch.n; ++i) {
        w &= mask;
        const float input = C == InputCheck::Masked ? finiteOrZero(in[i]) : in[i];
        memory[w] = input;

        DelaySplit split = perCall;
        if constexpr (T == TimeSource::PerSample) split = splitDelay(static_cast<double>(time[i]) * scale, bounds);
        const uint32_t p = (w + split.wholeSamples) & mask;
        double y;
        if constexpr (R == ReadKind::Whole) {
            y = memory[p];
        } else {
            const double a = memory[p];
            const double b = memory[(p + 1) & mask];  // one sample older than a
            y = a + split.fraction * (b - a);
        }
        out[i] = static_cast<float>(y);  // the delayed signal, before the damping filter

        if constexpr (F != FeedbackSource::None) {
            const double d = F == FeedbackSource::PerSample ? clampDamping(damp[i]) : dampingConst;
            const double g = F == FeedbackSource::PerSample ? clampFeedback(fbk[i]) : gainConst;
            // One-pole low-pass: D = 0 passes y, D = 1 holds the previous state.
            state = y - (y - state) * d;
            // Subtracting and adding the guard flushes contributions far below audibility to
            // exactly 0 (in double, those under about 1e-21, the resolution at 1e-5), so that
            // the recirculating memory never holds denormals and a decaying tail ends in zeros.
            memory[w] = static_cast<float>(input + ((state * g - kDenormalGuard) + kDenormalGuard));
        }
        w -= 1;  // the write position moves down; the next sample masks it
    }
    line.writeIndex = w;
    line.filterState = F != FeedbackSource::None ? static_cast<float>(state) : 0.0f;
}

}  // namespace big_delay

#endif
