// The delay render loop, one template over time source, read kind and feedback source, and
// the two static-output process functions with the silence detector.
#include <algorithm>
#include <cmath>

#include "modules/big_delay/big_delay.h"
#include "modules/big_delay/delay_split.h"

namespace big_delay {

namespace {
// The 32-bit floats nearest to 1e-5 and 1e-14, used in double arithmetic.
constexpr double kDenormalGuard = static_cast<double>(1e-5f);
constexpr double kSilenceThreshold = static_cast<double>(1e-14f);
// The feedback path is held to the pins' ranges: damping 0..1 and feedback -1..1. Beyond
// them the loop has a gain above one (a damping above 1 or below -1 makes the filter itself
// unstable) and grows until the memory holds inf and then NaN for good, from finite input.
// Inside the ranges nothing changes. Branch-free, off the filter's loop-carried path; a NaN
// passes through (a NaN input is the user's).
inline double clampDamping(double d) { return std::min(std::max(d, 0.0), 1.0); }
inline double clampFeedback(double g) { return std::min(std::max(g, -1.0), 1.0); }
}  // namespace

// Per sample: write the input, read the delayed sample (so a delay of 0 returns the current
// input), output it, then add the damped feedback to the sample just written. Arithmetic is in
// double; output and memory samples are rounded to float where stored, filterState once at
// the end of the call.
template <TimeSource T, ReadKind R, FeedbackSource F>
void Module::processDelay(int32_t bufferOffset, int32_t sampleFrames) {
    float* const memory = delayMemory.get();
    const uint32_t mask = memoryMask;
    const float* const in = audioIn + bufferOffset;
    const float* const time = delayTime + bufferOffset;
    const float* const fbk = feedback + bufferOffset;
    const float* const damp = damping + bufferOffset;
    float* const out = dlyOut + bufferOffset;
    const double scale = timeScale;
    const DelayBounds bounds;

    DelaySplit perCall{0, 0.0};
    if constexpr (T == TimeSource::PerCall) perCall = splitDelay(static_cast<double>(time[0]) * scale, bounds);
    if constexpr (T == TimeSource::Fixed) perCall = splitDelay(static_cast<double>(delayTimeValue) * scale, bounds);
    const double dampingConst = clampDamping(dampingValue);
    const double gainConst = clampFeedback(feedbackValue);

    uint32_t w = writeIndex;
    double state = filterState;
    for (int32_t i = 0; i < sampleFrames; ++i) {
        w &= mask;
        const float input = in[i];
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
    writeIndex = w;
    filterState = F != FeedbackSource::None ? static_cast<float>(state) : 0.0f;
    detectSilence(bufferOffset, sampleFrames);
}

template void Module::processDelay<TimeSource::PerCall, ReadKind::Whole, FeedbackSource::None>(int32_t, int32_t);
template void Module::processDelay<TimeSource::PerCall, ReadKind::Whole, FeedbackSource::PerSample>(int32_t, int32_t);
template void Module::processDelay<TimeSource::Fixed, ReadKind::Interpolated, FeedbackSource::None>(int32_t, int32_t);
template void Module::processDelay<TimeSource::Fixed, ReadKind::Interpolated, FeedbackSource::Constant>(int32_t, int32_t);
template void Module::processDelay<TimeSource::PerSample, ReadKind::Interpolated, FeedbackSource::None>(int32_t, int32_t);
template void Module::processDelay<TimeSource::PerSample, ReadKind::Interpolated, FeedbackSource::Constant>(int32_t, int32_t);
template void Module::processDelay<TimeSource::PerSample, ReadKind::Interpolated, FeedbackSource::PerSample>(int32_t, int32_t);

// Only calls at offset 0 count, each examining a whole block of output from the buffer's
// start; when a quarter second plus the delay of output has stayed within the threshold of
// inputValue, the output turns static from the first sample after this call.
void Module::detectSilence(int32_t bufferOffset, int32_t sampleFrames) {
    if (!silenceArmed || bufferOffset != 0) return;
    const double level = inputValue;
    for (int32_t j = 0; j < blockSize; ++j) {
        if (std::fabs(static_cast<double>(dlyOut[j]) - level) > kSilenceThreshold) {
            silenceCountdown = silenceReload;
            return;
        }
    }
    silenceCountdown -= blockSize;
    if (silenceCountdown <= 0) {
        setStaticProcessFunction<&Module::processStaticOutput>();
        // The 32-bit clock wraps; add in unsigned arithmetic so that the sum wraps with it.
        const auto nextClock = static_cast<int32_t>(static_cast<uint32_t>(SampleClock()) +
                                                    static_cast<uint32_t>(sampleFrames));
        outputPin->transmitStatus(nextClock, SE_STATUS_ONE_OFF);
    }
}

// inputValue is 0.0 here: the detector only runs while it is.
void Module::processStaticOutput(int32_t bufferOffset, int32_t sampleFrames) {
    countDownToSleep(sampleFrames);
    std::fill(dlyOut + bufferOffset, dlyOut + bufferOffset + sampleFrames, inputValue);
}

void Module::processSilence(int32_t bufferOffset, int32_t sampleFrames) {
    writeSilence(dlyOut, bufferOffset, sampleFrames);
    countDownToSleep(sampleFrames);
}

}  // namespace big_delay
