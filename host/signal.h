// What drives an input pin from a sample clock on: a constant (status 1, the buffer filled
// with it) or a stream (status 2, a new value every sample). Values are sample values, or a
// list pin's list value. A stream may also fill whole stretches at once (fill), which the host
// then uses instead of one call per sample; both give the same samples.
#ifndef HOST_SIGNAL_H
#define HOST_SIGNAL_H

#include <cstdint>
#include <functional>
#include <vector>

namespace host {

struct Signal {
    enum class Kind { Constant, Stream };
    Kind kind = Kind::Constant;
    float value = 0.0f;
    // For a stream: the sample at an absolute sample clock.
    std::function<float(int64_t clock)> stream;
    // Optional, for a stream: the samples of clocks first .. first + count - 1 into out.
    using Fill = std::function<void(int64_t first, float* out, int32_t count)>;
    Fill fill;

    static Signal constant(float v) { return Signal{Kind::Constant, v, {}, {}}; }
    static Signal streaming(std::function<float(int64_t)> f, Fill fill = {}) {
        return Signal{Kind::Stream, 0.0f, std::move(f), std::move(fill)};
    }
    // A stream that plays the given samples from clock 0, then zeros.
    static Signal samples(std::vector<float> values);
};

// A signal taking effect at a sample clock.
struct Segment {
    int64_t start = 0;
    Signal signal;
};

// An input's whole plan: segments in clock order; the first normally at clock 0.
using InputPlan = std::vector<Segment>;

inline InputPlan constantPlan(float v) { return {Segment{0, Signal::constant(v)}}; }
inline InputPlan streamPlan(std::function<float(int64_t)> f) {
    return {Segment{0, Signal::streaming(std::move(f))}};
}

}  // namespace host

#endif
