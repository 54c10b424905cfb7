// The silence detector: its reload, the clock at which the output turns static, the sleep
// that follows, and the way back on a status change.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/big_delay/inspect.h"
#include "tests/support/module_test.h"

namespace {

using bigdelaytest::inspect;
using zrtest::Rig;

constexpr int kBlock = 64;
int64_t ceilDiv(int64_t a, int64_t b) { return (a + b - 1) / b; }

TEST(BigDelaySilence, ReloadIsAQuarterSecondPlusTheDelay) {
    // Delay_Time 1 s (panel 1, Time(s)) at 48 kHz: 12000 + 48000.
    Rig rig("big_delay", 48000, kBlock);
    rig.list("Active", 1);
    rig.list("Sleep Mode", 1);
    rig.value("Audio_In", 0.0f);
    rig.panel("Delay_Time", 1);
    rig.render(kBlock);
    EXPECT_EQ(inspect(rig.module).silenceReload, 60000);
}

TEST(BigDelaySilence, SilentInputSettlesAndSleeps) {
    // Everything silent from clock 0: the countdown falls by a block per call, so the output
    // turns static after ceil(60000 / 64) calls, and the module asks to sleep one block later.
    Rig rig("big_delay", 48000, kBlock);
    rig.list("Active", 1);
    rig.list("Sleep Mode", 1);
    rig.value("Audio_In", 0.0f);
    rig.panel("Delay_Time", 1);
    const auto out = rig.render(62000);
    for (float v : out) ASSERT_EQ(v, 0.0f);
    const int64_t settle = ceilDiv(60000, kBlock) * kBlock;
    auto s = rig.statusEvents();
    ASSERT_GE(s.size(), 2u);
    EXPECT_EQ(s[s.size() - 2].status, 2);
    EXPECT_EQ(s.back().status, 1);
    EXPECT_EQ(s.back().t, settle);
    auto sleeps = rig.sleepClocks();
    ASSERT_FALSE(sleeps.empty());
    EXPECT_EQ(sleeps.front(), settle);  // the first static call brings 64 down to 0
}

TEST(BigDelaySilence, SleepModeOffNeverSettles) {
    Rig rig("big_delay", 48000, kBlock);
    rig.list("Active", 1);
    rig.value("Audio_In", 0.0f);
    rig.panel("Delay_Time", 0.01);
    rig.render(20000);
    EXPECT_EQ(rig.statusEvents().back().status, 2);
    EXPECT_TRUE(rig.sleepClocks().empty());
}

TEST(BigDelaySilence, EchoRestartsTheCountdown) {
    // A 10-sample burst streams in, Audio_In turns static 0 at clock 100 (arming the
    // detector), the echo 1000 samples later lies in the block [960, 1024): the countdown
    // restarts there and needs ceil(13000 / 64) silent blocks from 1024.
    Rig rig("big_delay", 48000, kBlock);
    rig.list("Active", 1);
    rig.list("Sleep Mode", 1);
    rig.list("Time Mode", 2);
    rig.plan("Audio_In", {{0, host::Signal::samples({1, 0.5f, -0.5f, 0.25f, 1, 1, 1, 1, 1, 1})},
                          {100, host::Signal::constant(0.0f)}});
    rig.value("Delay_Time", 100.0f);  // 1000 samples
    const auto out = rig.render(20000);
    EXPECT_EQ(out[1000], 1.0f);
    EXPECT_EQ(inspect(rig.module).silenceReload, 13000);
    const int64_t settle = 1024 + ceilDiv(13000, kBlock) * kBlock;
    auto s = rig.statusEvents();
    EXPECT_EQ(s.back().status, 1);
    EXPECT_EQ(s.back().t, settle);
    ASSERT_FALSE(rig.sleepClocks().empty());
    EXPECT_EQ(rig.sleepClocks().front(), settle);
}

TEST(BigDelaySilence, OnlyCallsAtOffsetZeroCountAWholeBlock) {
    // Gate changes at 32 in every block split the calls without reselecting: the detector
    // runs in the first half only, counting 64, and the static status follows that call's
    // 32 samples. Delay 10 samples: reload 12010, so the 188th first half (in block 187)
    // settles it at 187 x 64 + 32; the second static call (32 + 32 samples) asks to sleep.
    Rig rig("big_delay", 48000, kBlock);
    rig.list("Active", 1);
    rig.list("Sleep Mode", 1);
    rig.list("Time Mode", 2);
    rig.value("Audio_In", 0.0f);
    rig.value("Delay_Time", 1.0f);
    host::InputPlan gate{{0, host::Signal::constant(0.0f)}};
    for (int64_t b = 0; b < 200; ++b) gate.push_back({b * kBlock + 32, host::Signal::constant(-1.0f)});
    rig.plan("Midi_to_CV:Gate(Poly Reset)", gate);
    rig.render(200 * kBlock);
    const int64_t settle = (ceilDiv(12010, kBlock) - 1) * kBlock + 32;
    auto s = rig.statusEvents();
    EXPECT_EQ(s.back().status, 1);
    EXPECT_EQ(s.back().t, settle);
    ASSERT_FALSE(rig.sleepClocks().empty());
    EXPECT_EQ(rig.sleepClocks().front(), settle + 32);
}

TEST(BigDelaySilence, StatusChangeWakesASettledModule) {
    // Settled at 12032; a change of Fbk at 20000 reselects: streaming again from 20000, the
    // detector re-armed with its full reload (so no new static status within 12010 samples).
    Rig rig("big_delay", 48000, kBlock);
    rig.list("Active", 1);
    rig.list("Sleep Mode", 1);
    rig.list("Time Mode", 2);
    rig.value("Audio_In", 0.0f);
    rig.value("Delay_Time", 1.0f);
    rig.plan("Fbk +/-10", {{0, host::Signal::constant(0.0f)}, {20000, host::Signal::constant(0.5f)}});
    const auto out = rig.render(32000);
    for (float v : out) ASSERT_EQ(v, 0.0f);
    auto s = rig.statusEvents();
    ASSERT_GE(s.size(), 3u);
    EXPECT_EQ(s[s.size() - 2].status, 1);
    EXPECT_EQ(s[s.size() - 2].t, ceilDiv(12010, kBlock) * kBlock);
    EXPECT_EQ(s.back().status, 2);
    EXPECT_EQ(s.back().t, 20000);
}

}  // namespace
