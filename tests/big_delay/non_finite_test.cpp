// NaN and infinite samples: none enters the delay memory or the feedback path. Each case
// renders a delay twice, once with bad samples at one pin and once with what they act as in
// their place (0, or for an infinite Fbk or Damping its end of the range); the two must agree
// sample for sample, so the delay recovers as soon as they have passed rather than outputting
// NaN for good.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "tests/big_delay/test_name.h"
#include "tests/support/module_test.h"

namespace {

using zrtest::Rig;
using Fn = std::function<float(int64_t)>;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

float signalAt(int64_t c) { return 0.6f * std::sin(0.05f * static_cast<float>(c)); }
float sweepAt(int64_t c) { return 3.73f + 0.5f * std::sin(0.01f * static_cast<float>(c)); }  // ~37 samples
float fbkAt(int64_t c) { return 0.6f + 0.3f * std::sin(0.003f * static_cast<float>(c)); }
float dampAt(int64_t c) { return 0.4f + 0.3f * std::sin(0.002f * static_cast<float>(c)); }

struct Case {
    const char* what;
    int mode;  // 0 Static Time, 1 Modulated Time
    bool timeStreams, fbkStreams, dampStreams;
    float fbk;  // Fbk's value when it does not stream
    const char* badPin;
    float bad;
    float actsAs;
    int64_t badFrom, badLength;  // a static bad pin holds the bad value from clock 0
};
void PrintTo(const Case& k, std::ostream* os) { *os << k.what; }

// Samples mode: Delay_Time 3.73 is 37.3 samples; 3000 samples recirculate a bad one ~80 times.
std::vector<float> render(const Case& k, bool withBad) {
    Rig rig("big_delay", 48000, 64);
    rig.list("Active", 1);
    rig.list("Mode", k.mode);
    rig.list("Time Mode", 2);
    const float replacement = withBad ? k.bad : k.actsAs;
    auto feed = [&](const char* pin, bool streams, Fn f, float value) {
        const bool bad = std::string(pin) == k.badPin;
        if (!streams) {
            rig.value(pin, bad ? replacement : value);
        } else if (!bad) {
            rig.stream(pin, f);
        } else {
            const int64_t from = k.badFrom, to = k.badFrom + k.badLength;
            rig.stream(pin, [=](int64_t c) { return c >= from && c < to ? replacement : f(c); });
        }
    };
    feed("Audio_In", true, signalAt, 0.0f);
    feed("Delay_Time", k.timeStreams, sweepAt, 3.73f);
    feed("Fbk +/-10", k.fbkStreams, fbkAt, k.fbk);
    feed("Damping 0-10", k.dampStreams, dampAt, 0.3f);
    return rig.render(3000);
}

class NonFinite : public ::testing::TestWithParam<Case> {};

TEST_P(NonFinite, ActsAsZeroAndTheDelayRecovers) {
    const Case& k = GetParam();
    const std::vector<float> got = render(k, true);
    const std::vector<float> want = render(k, false);
    for (size_t c = 0; c < got.size(); ++c) {
        ASSERT_TRUE(std::isfinite(got[c])) << "at " << c;
        ASSERT_EQ(got[c], want[c]) << "at " << c;
    }
}

// One case per delay function that reads the bad pin: the seven for Audio_In, the two
// per-sample feedback functions for Fbk and Damping streams, the per-sample time for
// Delay_Time, and the constant feedback functions for a static bad value.
INSTANTIATE_TEST_SUITE_P(
    BigDelay, NonFinite,
    ::testing::Values(
        Case{"static time: NaN input", 0, false, false, false, 0.0f, "Audio_In", kNaN, 0.0f, 1000, 1},
        Case{"static time, feedback: NaN input", 0, false, false, false, 0.6f, "Audio_In", kNaN, 0.0f, 1000, 1},
        Case{"fixed time: inf input", 1, false, false, false, 0.0f, "Audio_In", kInf, 0.0f, 1000, 1},
        Case{"fixed time, feedback: -inf input", 1, false, false, false, 0.6f, "Audio_In", -kInf, 0.0f, 1000, 1},
        Case{"fixed time, feedback: 200 NaN inputs over four blocks", 1, false, false, false, 0.6f, "Audio_In",
             kNaN, 0.0f, 1000, 200},
        Case{"modulated time: NaN input", 1, true, false, false, 0.0f, "Audio_In", kNaN, 0.0f, 1000, 1},
        Case{"modulated time, feedback: NaN input", 1, true, false, false, 0.6f, "Audio_In", kNaN, 0.0f, 1000, 1},
        Case{"all per sample: NaN input", 1, true, true, true, 0.0f, "Audio_In", kNaN, 0.0f, 1000, 1},
        Case{"all per sample: NaN Fbk", 1, true, true, true, 0.0f, "Fbk +/-10", kNaN, 0.0f, 1000, 3},
        Case{"all per sample: inf Damping", 1, true, true, true, 0.0f, "Damping 0-10", kInf, 1.0f, 1000, 3},
        Case{"static time, feedback: NaN Damping", 0, false, true, true, 0.0f, "Damping 0-10", kNaN, 0.0f, 1000, 1},
        Case{"static time, feedback: -inf Fbk", 0, false, true, false, 0.0f, "Fbk +/-10", -kInf, -1.0f, 1000, 1},
        Case{"modulated time, feedback: NaN Delay_Time", 1, true, false, false, 0.6f, "Delay_Time", kNaN, 0.0f, 1000,
             5},
        Case{"fixed time: static NaN Fbk", 1, false, false, false, 0.0f, "Fbk +/-10", kNaN, 0.0f, 0, 0},
        Case{"fixed time, feedback: static NaN Damping", 1, false, false, false, 0.6f, "Damping 0-10", kNaN, 0.0f, 0,
             0}),
    [](const auto& info) { return bigdelaytest::testName(info.param.what); });

}  // namespace
