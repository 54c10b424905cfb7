// Inputs no table covers: NaN, infinite and huge pitches, phases and sync samples give a
// finite output, and the oscillator recovers when the input comes back.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/spectral_osc8/reference.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr double kTwoPi = 6.283185307179586476925286766559;

struct Guard {
    const char* name;
    const char* pin;
    int mode;
    float bad;
    bool streamBad;  // the bad value arrives as a stream, not a static value
};

class InputGuards : public ::testing::TestWithParam<Guard> {};

// The bad value holds from 0 to 640; from 640 the pins are back to a plain 440 Hz tone (phase
// 0, pitch in range). With the limit off every harmonic would sound.
TEST_P(InputGuards, FiniteOutputAndRecovery) {
    const Guard k = GetParam();
    zrtest::Rig rig("spectral_osc8", 48000, 64);
    rig.list("Active", 1);
    rig.list("Limit Freq?", 0);
    rig.list("Pitch Mode", k.mode);
    const float pitch440[3] = {0.5f, 0.044f, 44.0f};
    const float good = std::string(k.pin) == "Pitch" ? pitch440[k.mode] : 0.0f;
    if (std::string(k.pin) != "Pitch") rig.value("Pitch", pitch440[k.mode]);
    host::Signal bad = k.streamBad ? host::Signal::streaming([v = k.bad](int64_t) { return v; })
                                   : host::Signal::constant(k.bad);
    rig.plan(k.pin, {{0, bad}, {640, host::Signal::constant(good)}});
    rig.plan("Sync", {{0, host::Signal::constant(0.0f)}, {640, host::Signal::constant(1.0f)}});  // phase 0 at 640
    for (int h = 1; h <= 8; ++h) rig.panel("Level " + std::to_string(h), 10.0 / h);
    const auto out = rig.render(1280);
    for (int64_t c = 0; c < 640; ++c) ASSERT_TRUE(std::isfinite(out[c])) << k.name << " at " << c;
    // From 640: the sum of the eight harmonics at 440 Hz.
    double tol = 1e-6;
    for (int h = 1; h <= 8; ++h) tol += (1.0 / h) * h * h * (M_PI / 1024) * (M_PI / 1024);
    for (int64_t c = 640; c < 1280; ++c) {
        double want = 0.0;
        for (int h = 1; h <= 8; ++h) want += (1.0 / h) * std::sin(kTwoPi * h * 440.0 * (c - 640) / 48000.0);
        ASSERT_NEAR(out[c], want, tol + 1e-4) << k.name << " at " << c;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InputGuards,
    ::testing::Values(Guard{"NaN Khz pitch", "Pitch", 1, kNaN, false},
                      Guard{"NaN Khz pitch streaming", "Pitch", 1, kNaN, true},
                      Guard{"infinite Khz pitch", "Pitch", 1, kInf, false},
                      Guard{"infinite Hz pitch streaming", "Pitch", 2, -kInf, true},
                      Guard{"huge Khz pitch streaming", "Pitch", 1, 3e38f, true},
                      Guard{"NaN Oct pitch streaming", "Pitch", 0, kNaN, true},
                      Guard{"huge Oct pitch streaming", "Pitch", 0, 1e30f, true},
                      Guard{"NaN phase", "Phase:+/-10", 0, kNaN, false},
                      Guard{"huge phase streaming", "Phase:+/-10", 0, -1e30f, true},
                      Guard{"infinite phase streaming", "Phase:+/-10", 1, kInf, true}));

// NaN and infinite sync samples. An edge needs a previous sample not above 0 (NaN is not)
// and a sample above 0 (NaN is not); where the precise crossing t = v / (v - q) comes out NaN
// (an infinite or NaN sample) the phase is placed at the edge sample itself, t = 1; v / (v + inf)
// is t = 0. Here: edges at 1 (t NaN), 3 (t NaN), 6 (after -inf: t = 0) and 8 (after NaN: t NaN).
TEST(InputGuards, BadSyncSamples) {
    for (int accuracy : {0, 1}) {
        zrtest::Rig rig("spectral_osc8", 48000, 64);
        rig.list("Active", 1);
        rig.list("Sync Accuracy", accuracy);
        rig.panel("Level 1", 10.0);
        rig.samples("Sync", {kNaN, kInf, -1.0f, kInf, kNaN, -kInf, 0.5f, kNaN, 0.25f});
        const auto out = rig.render(640);
        const double inc = 440.0 / 48000.0;
        auto cycles = [&](int64_t c) {
            if (c < 1) return c * inc;
            if (c < 3) return (c - 1 + accuracy) * inc;
            if (c < 6) return (c - 3 + accuracy) * inc;
            if (c < 8) return (c - 6) * inc;
            return (c - 8 + accuracy) * inc;
        };
        for (int64_t c = 0; c < 640; ++c)
            ASSERT_NEAR(out[c], std::sin(kTwoPi * cycles(c)), 6e-6) << "accuracy " << accuracy << " at " << c;
    }
}

}  // namespace
