// An independent delay line for the big delay's tests: a ring written upward, one slot per
// clock, read d and d + 1 samples back by plain modulo arithmetic, with the damping filter and
// the denormal guard written out as the module's documentation states them.
#ifndef TESTS_BIG_DELAY_REFERENCE_DELAY_H
#define TESTS_BIG_DELAY_REFERENCE_DELAY_H

#include <cmath>
#include <cstdint>
#include <vector>

namespace bigdelaytest {

inline constexpr double kGuard = static_cast<double>(1e-5f);

class ReferenceDelay {
public:
    explicit ReferenceDelay(int64_t memorySize) : ring_(static_cast<size_t>(memorySize), 0.0f) {}

    // One sample at delay x (in samples). feedback: apply the damping filter with D and G.
    float step(float in, double x, bool interpolate, bool feedback, double D, double G) {
        at(t_) = in;
        const double d = std::trunc(x);
        const double f = x - d;
        const auto k = static_cast<int64_t>(d);
        const double a = at(t_ - k);
        const double b = at(t_ - k - 1);
        const double y = interpolate ? a + f * (b - a) : a;
        if (feedback) {
            state_ = y - (y - state_) * D;
            at(t_) = static_cast<float>(in + ((state_ * G - kGuard) + kGuard));
        }
        ++t_;
        return static_cast<float>(y);
    }
    // The end of a process call: the state is kept as a float, or cleared without feedback.
    void endCall(bool feedback) { state_ = feedback ? static_cast<float>(state_) : 0.0; }
    void clear() {
        std::fill(ring_.begin(), ring_.end(), 0.0f);
        state_ = 0.0;
    }
    double state() const { return state_; }
    void setState(double s) { state_ = s; }

private:
    float& at(int64_t clock) {
        const auto n = static_cast<int64_t>(ring_.size());
        return ring_[static_cast<size_t>(((clock % n) + n) % n)];
    }
    std::vector<float> ring_;
    int64_t t_ = 0;
    double state_ = 0.0;
};

// The time scales, samples per Delay_Time sample value: seconds, milliseconds, samples.
inline float secondsScale(float rate) { return static_cast<float>(static_cast<double>(rate) * 10.0); }
inline float millisecondsScale(float rate) { return static_cast<float>(static_cast<double>(rate) * 0.01); }
inline constexpr float kSamplesScale = 10.0f;

// The memory sizes by rate, as the module's documentation tabulates them.
inline int64_t memorySizeFor(double rate) {
    if (rate <= 48000) return int64_t{1} << 23;
    if (rate <= 96000) return int64_t{1} << 24;
    if (rate <= 192000) return int64_t{1} << 25;
    return int64_t{1} << 26;
}

}  // namespace bigdelaytest

#endif
