// The off state: silence, a static output status and sleep after one block; switching on
// streams, and the phase waits while the module is off.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/spectral_osc8/reference.h"

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;
constexpr double kTol = 4.8e-6 + 2e-6;

TEST(SpectralActive, DefaultsAreSilentAndSleep) {
    zrtest::Rig rig("spectral_osc8", 48000, 64);
    rig.panel("Level 1", 10.0);  // a level alone does not switch it on
    const auto out = rig.render(300);
    for (float v : out) ASSERT_EQ(v, 0.0f);
    const auto s = rig.statusEvents();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].pinName, "Wave Out");
    EXPECT_EQ(s[0].status, 1);
    EXPECT_EQ(s[0].t, 0);
    // The first call [0, 64) brings the countdown from 64 to 0: sleep there. The host calls
    // nothing more while it sleeps.
    const auto sleeps = rig.sleepClocks();
    ASSERT_EQ(sleeps.size(), 1u);
    EXPECT_EQ(sleeps[0], 0);
}

TEST(SpectralActive, OnStreamsOffSleepsAndThePhaseWaits) {
    zrtest::Rig rig("spectral_osc8", 48000, 64);
    rig.panel("Level 1", 10.0);
    rig.plan("Active", {{0, host::Signal::constant(0)},
                        {200, host::Signal::constant(1)},
                        {400, host::Signal::constant(0)},
                        {600, host::Signal::constant(1)}});
    const auto out = rig.render(800);
    const double inc = 440.0 / 48000.0;
    for (int64_t c = 0; c < 800; ++c) {
        const bool on = (c >= 200 && c < 400) || c >= 600;
        // The phase advances only while on: 200 samples' worth by clock 600.
        const double cycles = c < 400 ? (c - 200) * inc : (c - 400) * inc;
        if (!on) ASSERT_EQ(out[c], 0.0f) << c;
        else ASSERT_NEAR(out[c], std::sin(kTwoPi * cycles), kTol) << c;
    }
    const auto s = rig.statusEvents();
    ASSERT_EQ(s.size(), 4u);
    const int64_t when[4] = {0, 200, 400, 600};
    const int status[4] = {1, 2, 1, 2};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(s[i].t, when[i]);
        EXPECT_EQ(s[i].status, status[i]);
    }
    // Off at 0: sleep at the first call. Off at 400: calls [400,448) and [448,512) bring the
    // countdown from 64 to -48: sleep in the call at 448. On at 600: no more sleep.
    const auto sleeps = rig.sleepClocks();
    ASSERT_EQ(sleeps.size(), 2u);
    EXPECT_EQ(sleeps[0], 0);
    EXPECT_EQ(sleeps[1], 448);
}

// Status changes while off leave it off and asleep again at its next call.
TEST(SpectralActive, ChangesWhileOffStaySilent) {
    zrtest::Rig rig("spectral_osc8", 48000, 64);
    rig.plan("Level 2", {{0, host::Signal::constant(0.5f)}, {300, host::Signal::constant(0.9f)}});
    rig.plan("Pitch Mode", {{0, host::Signal::constant(0)}, {500, host::Signal::constant(1)}});
    const auto out = rig.render(700);
    for (float v : out) ASSERT_EQ(v, 0.0f);
    EXPECT_EQ(rig.statusEvents().size(), 1u);
    const auto sleeps = rig.sleepClocks();
    ASSERT_EQ(sleeps.size(), 3u);
    EXPECT_EQ(sleeps[1], 300);
    EXPECT_EQ(sleeps[2], 500);
}

}  // namespace
