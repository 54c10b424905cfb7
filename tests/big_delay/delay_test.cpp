// The seven delay functions through the host, each checked sample for sample against the
// reference delay line; exact delays, interpolation, feedback and damping.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "tests/big_delay/reference_delay.h"
#include "tests/big_delay/test_name.h"
#include "tests/support/module_test.h"

namespace {

using bigdelaytest::ReferenceDelay;
using zrtest::Rig;
using Fn = std::function<float(int64_t)>;

// A deterministic signal with content at every sample.
float signalAt(int64_t c) {
    const auto x = static_cast<float>(c);
    return 0.6f * std::sin(0.05f * x) + 0.3f * std::sin(0.31f * x + 1.0f);
}

// An input: static at a sample value, or streaming a function of the clock.
struct Input {
    bool streams;
    float value;
    Fn f;
    float at(int64_t c) const { return streams ? f(c) : value; }
};
Input st(float v) { return {false, v, {}}; }
Input sm(Fn f) { return {true, 0.0f, std::move(f)}; }

// What the documentation's selection table makes of a setting.
enum class Time { PerCall, Fixed, PerSample };
enum class Fbk { None, Constant, PerSample };
struct Expect {
    Time time;
    bool interpolate;
    Fbk fbk;
};

struct Case {
    const char* what;
    int mode;  // 0 Static Time, 1 Modulated Time
    Input time, fbk, damp;
    Expect expect;
};
void PrintTo(const Case& k, std::ostream* os) { *os << k.what; }


// The reference: block-sized calls, plus a call boundary at each of `splits`.
std::vector<float> reference(const Case& k, float scale, int64_t n, int block,
                             const std::vector<int64_t>& splits = {}) {
    ReferenceDelay ref(bigdelaytest::memorySizeFor(48000));
    std::vector<float> out(static_cast<size_t>(n));
    auto isBoundary = [&](int64_t c) {
        if (c % block == 0) return true;
        for (int64_t s : splits) if (s == c) return true;
        return false;
    };
    int64_t callStart = 0;
    const bool fb = k.expect.fbk != Fbk::None;
    for (int64_t c = 0; c < n; ++c) {
        if (isBoundary(c)) callStart = c;
        double x = 0;
        switch (k.expect.time) {
        case Time::PerCall: x = static_cast<double>(k.time.at(callStart)) * scale; break;
        case Time::Fixed: x = static_cast<double>(k.time.at(0)) * scale; break;
        case Time::PerSample: x = static_cast<double>(k.time.at(c)) * scale; break;
        }
        const double D = k.expect.fbk == Fbk::Constant ? k.damp.at(0) : k.damp.at(c);
        const double G = k.expect.fbk == Fbk::Constant ? k.fbk.at(0) : k.fbk.at(c);
        out[static_cast<size_t>(c)] = ref.step(signalAt(c), x, k.expect.interpolate, fb, D, G);
        if (isBoundary(c + 1)) ref.endCall(fb);
    }
    return out;
}

void apply(Rig& rig, const char* pin, const Input& in) {
    if (in.streams) rig.stream(pin, in.f); else rig.value(pin, in.value);
}

class Selection : public ::testing::TestWithParam<Case> {};

// Samples mode (scale 10): a Delay_Time sample value of 3.73 is 37.3 samples.
TEST_P(Selection, MatchesReferenceSampleForSample) {
    const Case& k = GetParam();
    constexpr int kBlock = 64;
    constexpr int64_t kN = 3000;
    Rig rig("big_delay", 48000, kBlock);
    rig.list("Active", 1);
    rig.list("Mode", k.mode);
    rig.list("Time Mode", 2);
    rig.stream("Audio_In", signalAt);
    apply(rig, "Delay_Time", k.time);
    apply(rig, "Fbk +/-10", k.fbk);
    apply(rig, "Damping 0-10", k.damp);
    const auto out = rig.render(kN);
    const auto want = reference(k, bigdelaytest::kSamplesScale, kN, kBlock);
    for (int64_t c = 0; c < kN; ++c) ASSERT_EQ(out[c], want[c]) << k.what << " at " << c;
    auto s = rig.statusEvents();
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(s.back().status, 2);
    EXPECT_TRUE(rig.sleepClocks().empty());
}

Fn sweep = [](int64_t c) { return 3.73f + 0.5f * std::sin(0.01f * static_cast<float>(c)); };
Fn steps = [](int64_t c) { return 0.5f + 0.1f * static_cast<float>((c / 7) % 40); };
Fn fbkWave = [](int64_t c) { return 0.6f + 0.3f * std::sin(0.003f * static_cast<float>(c)); };
Fn dampWave = [](int64_t c) { return 0.4f + 0.3f * std::sin(0.002f * static_cast<float>(c)); };

INSTANTIATE_TEST_SUITE_P(
    BigDelay, Selection,
    ::testing::Values(
        Case{"static time, no feedback", 0, st(3.73f), st(0), st(0.3f), {Time::PerCall, false, Fbk::None}},
        Case{"static time follows Time[offset] per call", 0, sm(steps), st(0), st(0), {Time::PerCall, false, Fbk::None}},
        Case{"static time, feedback", 0, st(3.73f), st(0.5f), st(0.3f), {Time::PerCall, false, Fbk::PerSample}},
        Case{"static time, streaming feedback and damping", 0, sm(steps), sm(fbkWave), sm(dampWave), {Time::PerCall, false, Fbk::PerSample}},
        Case{"fixed time", 1, st(3.73f), st(0), st(0.3f), {Time::Fixed, true, Fbk::None}},
        Case{"Mode 5 counts as Modulated Time", 5, st(3.73f), st(0.5f), st(0.3f), {Time::Fixed, true, Fbk::Constant}},
        Case{"fixed time, Fbk 0 with Damping streaming: no feedback", 1, st(3.73f), st(0), sm(dampWave), {Time::Fixed, true, Fbk::None}},
        Case{"fixed time, feedback", 1, st(3.73f), st(-0.7f), st(0.3f), {Time::Fixed, true, Fbk::Constant}},
        Case{"modulated time", 1, sm(sweep), st(0), st(0.3f), {Time::PerSample, true, Fbk::None}},
        Case{"modulated time, feedback", 1, sm(sweep), st(0.5f), st(0.2f), {Time::PerSample, true, Fbk::Constant}},
        Case{"Fbk 0.5 with Damping streaming: all per sample", 1, st(3.73f), st(0.5f), sm(dampWave), {Time::PerSample, true, Fbk::PerSample}},
        Case{"streaming Fbk: all per sample", 1, st(3.73f), sm(fbkWave), st(0.3f), {Time::PerSample, true, Fbk::PerSample}},
        Case{"everything streams", 1, sm(sweep), sm(fbkWave), sm(dampWave), {Time::PerSample, true, Fbk::PerSample}}),
    [](const auto& info) { return bigdelaytest::testName(info.param.what); });

TEST(BigDelayCalls, StaticTimeTakesTimeAtEachCallStart) {
    // Gate changes split the calls (without reselecting): each split samples Time afresh.
    constexpr int kBlock = 64;
    constexpr int64_t kN = 1500;
    const std::vector<int64_t> splits = {13, 100, 101, 250, 333, 700, 1111};
    Rig rig("big_delay", 48000, kBlock);
    rig.list("Active", 1);
    rig.list("Mode", 0);
    rig.list("Time Mode", 2);
    rig.stream("Audio_In", signalAt);
    rig.stream("Delay_Time", steps);
    rig.value("Fbk +/-10", 0.4f);
    rig.value("Damping 0-10", 0.2f);
    host::InputPlan gate;
    for (int64_t s : splits) gate.push_back({s, host::Signal::constant(0.0f)});
    gate.insert(gate.begin(), {0, host::Signal::constant(0.0f)});
    rig.plan("Midi_to_CV:Gate(Poly Reset)", gate);
    const auto out = rig.render(kN);
    const Case k{"", 0, sm(steps), st(0.4f), st(0.2f), {Time::PerCall, false, Fbk::PerSample}};
    const auto want = reference(k, bigdelaytest::kSamplesScale, kN, kBlock, splits);
    for (int64_t c = 0; c < kN; ++c) ASSERT_EQ(out[c], want[c]) << c;
}

// Exact whole-sample delays in Static Time: out[c] = in[c - d].
struct ExactDelay {
    const char* what;
    float rate;
    int timeMode;
    double panel;
    int64_t samples;  // the delay the documentation states
    int block;
};
void PrintTo(const ExactDelay& k, std::ostream* os) { *os << k.what; }


class ExactDelays : public ::testing::TestWithParam<ExactDelay> {};

TEST_P(ExactDelays, OutputIsInputShifted) {
    const ExactDelay& k = GetParam();
    const int64_t n = k.samples + 3000;
    Rig rig("big_delay", k.rate, k.block);
    rig.list("Active", 1);
    rig.list("Mode", 0);
    rig.list("Time Mode", k.timeMode);
    rig.stream("Audio_In", signalAt);
    rig.panel("Delay_Time", k.panel);
    const auto out = rig.render(n);
    for (int64_t c = 0; c < n; ++c) {
        const float want = c >= k.samples ? signalAt(c - k.samples) : 0.0f;
        if (out[static_cast<size_t>(c)] != want) FAIL() << k.what << " differs at " << c;
    }
}

INSTANTIATE_TEST_SUITE_P(
    BigDelay, ExactDelays,
    ::testing::Values(
        ExactDelay{"Samples, panel 1: one sample", 48000, 2, 1.0, 1, 64},
        ExactDelay{"Samples, panel 0: the current input", 48000, 2, 0.0, 0, 64},
        ExactDelay{"Time(ms), panel 1 at 48 kHz: 48 samples", 48000, 1, 1.0, 48, 64},
        ExactDelay{"Time(s), panel 1 at 48 kHz: 48000 samples", 48000, 0, 1.0, 48000, 256},
        // 17.4f x 441000 = 7673399.83: 174 s less a fraction, inside the 2^23-sample memory.
        ExactDelay{"Time(s), panel 174 at 44.1 kHz, no wrap", 44100, 0, 174.0, 7673399, 8192}),
    [](const auto& info) { return bigdelaytest::testName(info.param.what); });

TEST(BigDelayTimeMode, OutOfRangeValueKeepsTheScale) {
    // Samples (panel 1: one sample), then Time Mode 7 at clock 500: still one sample; then
    // Time(ms) at 1000: 48 samples.
    Rig rig("big_delay", 48000, 64);
    rig.list("Active", 1);
    rig.list("Mode", 0);
    rig.plan("Time Mode", {{0, host::Signal::constant(2)}, {500, host::Signal::constant(7)},
                           {1000, host::Signal::constant(1)}});
    rig.stream("Audio_In", signalAt);
    rig.panel("Delay_Time", 1);
    const auto out = rig.render(2000);
    for (int64_t c = 1; c < 1000; ++c) ASSERT_EQ(out[c], signalAt(c - 1)) << c;
    for (int64_t c = 1000; c < 2000; ++c) ASSERT_EQ(out[c], signalAt(c - 48)) << c;
}

TEST(BigDelayInterpolation, HalfSampleIsTheMean) {
    // 0.25 x 10 = 2.5 samples exactly: out[c] = (in[c-2] + in[c-3]) / 2.
    Rig rig("big_delay", 48000, 64);
    rig.list("Active", 1);
    rig.list("Time Mode", 2);
    rig.stream("Audio_In", signalAt);
    rig.value("Delay_Time", 0.25f);
    auto out = rig.render(1000);
    for (int64_t c = 3; c < 1000; ++c)
        ASSERT_EQ(out[c], static_cast<float>((static_cast<double>(signalAt(c - 2)) + signalAt(c - 3)) / 2)) << c;

    // Panel 0.5 (0.05f x 10 = 0.5 + 7e-9): the mean of the current and the previous input,
    // within a few parts in 1e8 of the signal's range.
    Rig half("big_delay", 48000, 64);
    half.list("Active", 1);
    half.list("Time Mode", 2);
    half.stream("Audio_In", signalAt);
    half.panel("Delay_Time", 0.5);
    out = half.render(1000);
    for (int64_t c = 1; c < 1000; ++c)
        ASSERT_NEAR(out[c], (static_cast<double>(signalAt(c)) + signalAt(c - 1)) / 2, 2e-7) << c;
}

// A burst into a delay in Samples mode, switched on: the set-up of the feedback cases.
void burstIntoDelay(Rig& rig, int mode, std::vector<float> burst, float delayValue) {
    rig.list("Active", 1);
    rig.list("Mode", mode);
    rig.list("Time Mode", 2);
    rig.samples("Audio_In", std::move(burst));
    rig.value("Delay_Time", delayValue);
}

TEST(BigDelayFeedback, UnitFeedbackRecirculatesWithoutLoss) {
    // Fbk 1.0, Damping 0, Static Time, 50 samples: a 50-sample burst repeats bit for bit.
    constexpr int64_t kD = 50;
    std::vector<float> burst(kD);
    for (int64_t c = 0; c < kD; ++c) burst[c] = signalAt(c * 13 + 5);
    Rig rig("big_delay", 48000, 64);
    burstIntoDelay(rig, 0, burst, 5.0f);  // 50 samples
    rig.panel("Fbk +/-10", 10);
    rig.panel("Damping 0-10", 0);
    const auto out = rig.render(100 * kD);
    for (int64_t c = 0; c < kD; ++c) ASSERT_EQ(out[c], 0.0f);
    for (int64_t c = kD; c < 100 * kD; ++c) ASSERT_EQ(out[c], burst[c % kD]) << c;
}

TEST(BigDelayFeedback, FullDampingHoldsTheZeroStateSoNothingReturns) {
    // Damping 1.0 holds filterState at its initial 0: only the first echo comes out.
    constexpr int64_t kD = 50;
    std::vector<float> burst(kD);
    for (int64_t c = 0; c < kD; ++c) burst[c] = signalAt(c * 13 + 5);
    Rig rig("big_delay", 48000, 64);
    burstIntoDelay(rig, 0, burst, 5.0f);  // 50 samples
    rig.panel("Fbk +/-10", 10);
    rig.panel("Damping 0-10", 10);
    const auto out = rig.render(10 * kD);
    for (int64_t c = 0; c < 10 * kD; ++c)
        ASSERT_EQ(out[c], c >= kD && c < 2 * kD ? burst[c - kD] : 0.0f) << c;
}

// Feedback and damping beyond their pin ranges act as the range's end: a loop gain above one
// would otherwise grow until the memory holds inf and NaN, from finite input.
TEST(BigDelayFeedbackRange, OutOfRangeGainAndDampingAreHeldToTheRange) {
    struct Setting {
        int mode;
        bool streaming;  // Fbk and Damping as streams (the per-sample feedback functions)
    };
    for (Setting k : {Setting{0, false}, Setting{0, true}, Setting{1, false}, Setting{1, true}}) {
        auto run = [&](float fbk, float damping) {
            Rig rig("big_delay", 8000, 64);
            std::vector<float> burst(20);
            for (size_t i = 0; i < burst.size(); ++i) burst[i] = 0.5f - 0.05f * static_cast<float>(i);
            burstIntoDelay(rig, k.mode, burst, 0.7f);  // 7 samples
            if (k.streaming) {
                rig.stream("Fbk +/-10", [fbk](int64_t) { return fbk; });
                rig.stream("Damping 0-10", [damping](int64_t) { return damping; });
            } else {
                rig.value("Fbk +/-10", fbk);
                rig.value("Damping 0-10", damping);
            }
            return rig.render(40000);
        };
        const auto wild = run(1.765f, 1.5f);
        EXPECT_EQ(wild, run(1.0f, 1.0f)) << k.mode << k.streaming;
        EXPECT_EQ(run(-3.0f, -0.5f), run(-1.0f, 0.0f)) << k.mode << k.streaming;
        for (float v : run(1.765f, -2.0f)) ASSERT_TRUE(std::isfinite(v)) << k.mode << k.streaming;
    }
}

}  // namespace
