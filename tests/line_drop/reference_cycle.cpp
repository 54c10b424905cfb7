/*
 * Works out line_drop's expected audio and status reports one sample at a time. For each clock,
 * run() first hands the plan segments that start there to Model::change, then passes the input
 * value to Model::sample. Both append to one Result, so the order of their calls fixes the order
 * of the reports. Pins without a plan get a constant default one.
 */
#include "tests/line_drop/reference_cycle.h"

#include <cfloat>
#include <cmath>

namespace linedrop_ref {

namespace {

// Defaults in sample values: a tenth of the panel defaults "8", "0.5", "0.0", "10.0";
// In has none (0).
float defaultOf(int pin) {
    switch (pin) {
    case kActive: return static_cast<float>(8 / 10.0);
    case kDrop: return static_cast<float>(0.5 / 10.0);
    case kFade: return static_cast<float>(10.0 / 10.0);
    default: return 0.0f;
    }
}

// The counters hold the samples already spent in each phase. They and the envelope outlast changes
// of input and lengths, so a fade cut short goes on from where it stopped.
struct Model {
    float scale = 0;
    float envelope = 0.99999f;
    float fadeStep = 0, fadeLength = 1.0f, dropLevel = 0;
    long long activeLength = 0, dropLength = 0, activeCount = 0, dropCount = 0;
    enum class Mode { Nothing, Silent, Streaming, Static } mode = Mode::Nothing;
    Result r;

    // Truncation toward zero, held inside the int32 range; NaN leaves the phase out.
    static long long count(double p) {
        if (std::isnan(p)) return 0;
        // The bounds come before the cast because an out-of-range double has no defined integer
        // value: 1e30 becomes 2147483647. Negative lengths stay negative, and sample() skips them
        // like 0.
        return static_cast<long long>(std::trunc(std::fmin(std::fmax(p, -2147483648.0), 2147483647.0)));
    }
    static float fold(float level) {
        if (std::isnan(level)) return 0.0f;
        return std::fmax(std::fmin(level, 1.0f), -FLT_MAX);
    }
    void step() {
        // The step covers the whole way from 1 to the drop level in fadeLength samples: level 0.02
        // and 10 samples give 0.098.
        double s = (1.0 - static_cast<double>(dropLevel)) / fadeLength;
        fadeStep = s > FLT_MAX ? FLT_MAX : static_cast<float>(s);
    }

    void change(int pin, bool streams, float value, int64_t clock) {
        int status = 2;
        switch (pin) {
        case kIn:
            // Streaming is tested first, so a stream that happens to be 0 at this clock does not
            // count as silent.
            if (streams) mode = Mode::Streaming;
            else if (value != 0.0f) mode = Mode::Static;
            else { mode = Mode::Silent; status = 1; }
            break;
        case kActive: activeLength = count(static_cast<double>(value) * scale); break;
        case kDrop: dropLength = count(static_cast<double>(value) * scale); break;
        case kLevel: dropLevel = fold(value); step(); break;
        case kFade: {
            double p = static_cast<double>(value) * scale;
            float f = p > FLT_MAX ? FLT_MAX : (p < -FLT_MAX ? -FLT_MAX : static_cast<float>(p));
            // Zero, negative and NaN lengths all fail this comparison and become a one-sample
            // fade.
            fadeLength = f > 0.0f ? f : 1.0f;
            step();
            break;
        }
        }
        r.statuses.push_back({clock, status});
    }

    float sample(float in, int64_t c) {
        // Returning here leaves the counters and envelope untouched, which pauses the cycle.
        if (mode == Mode::Nothing || mode == Mode::Silent) return 0.0f;
        const bool st = mode == Mode::Static;
        // The cycle with no sample to spend: the input at the current envelope.
        if (activeLength <= 0 && dropLength <= 0) return static_cast<float>(static_cast<double>(in) * envelope);
        // At least one length is positive here, so one reset at most leads to a return. Active is
        // checked first: lengthening it during a drop-out resumes the active phase.
        for (;;) {
            if (activeCount < activeLength) {
                float out;
                // Holding at full gain without stepping keeps status 1 to a single report on
                // arrival.
                if (st && envelope == 1.0f) {
                    out = in;
                } else {
                    envelope = static_cast<float>(static_cast<double>(envelope) + fadeStep);
                    if (st ? envelope >= 1.0f : envelope > 1.0f) {
                        envelope = 1.0f;
                        if (st) r.statuses.push_back({c, 1});
                    }
                    out = static_cast<float>(static_cast<double>(in) * envelope);
                }
                activeCount += 1;
                // The end is reported at the clock after the last sample: 10 samples from clock 0
                // report 10.
                if (st && activeCount == activeLength) r.statuses.push_back({c + 1, 2});
                return out;
            }
            if (dropCount < dropLength) {
                if (!st || envelope != dropLevel) {
                    envelope = static_cast<float>(static_cast<double>(envelope) - fadeStep);
                    if (st ? !(envelope > dropLevel) : envelope < dropLevel) {
                        envelope = dropLevel;
                        if (st) r.statuses.push_back({c, 1});
                    }
                }
                dropCount += 1;
                if (st && dropCount == dropLength) r.statuses.push_back({c + 1, 2});
                return static_cast<float>(static_cast<double>(in) * envelope);
            }
            activeCount = 0;
            dropCount = 0;
        }
    }
};

// The segment of `plan` in force at clock c.
const host::Segment* at(const host::InputPlan& plan, int64_t c) {
    // The last match wins, so segments must be in ascending start order; null means none has
    // started yet.
    const host::Segment* s = nullptr;
    for (const auto& seg : plan)
        if (seg.start <= c) s = &seg;
    return s;
}

}  // namespace

Result run(float sampleRate, const std::map<int, host::InputPlan>& given, int64_t samples) {
    std::map<int, host::InputPlan> plans = given;
    for (int pin : {kIn, kActive, kDrop, kLevel, kFade})
        if (!plans.count(pin)) plans[pin] = host::constantPlan(defaultOf(pin));

    Model m;
    m.scale = static_cast<float>(sampleRate * 10.0);
    for (int64_t c = 0; c < samples; ++c) {
        for (auto& [pin, plan] : plans) {  // pin order
            for (const auto& seg : plan) {
                if (seg.start != c) continue;
                const bool streams = seg.signal.kind == host::Signal::Kind::Stream;
                const float v = streams ? seg.signal.stream(c) : seg.signal.value;
                m.change(pin, streams, v, c);
            }
        }
        const host::Segment* in = at(plans[kIn], c);
        float x = 0.0f;
        if (in != nullptr) {
            // A static input is read once per call, at the call's first sample; its buffer holds
            // the segment's value throughout, so reading it here gives the same.
            x = in->signal.kind == host::Signal::Kind::Stream ? in->signal.stream(c) : in->signal.value;
        }
        m.r.out.push_back(m.sample(x, c));
    }
    return m.r;
}

}  // namespace linedrop_ref
