// Timing process calls: each call counted against the function installed when it ran, split
// exactly at a mid-block change, and the interrupted calls told from the rest.
#include <gtest/gtest.h>

#include "host/process_meter.h"
#include "tests/support/module_test.h"

namespace {

TEST(ProcessMeter, CallsGoToTheFunctionInstalledWhenTheyRan) {
    // vol_add scales a streaming signal, then copies it from clock 1000 (the level turns 1.0
    // in the middle of the sixteenth block).
    zrtest::Rig rig("vol_add");
    rig.stream("Signal_In", [](int64_t c) { return 0.001f * static_cast<float>(c % 100); });
    rig.plan("Level: 10=100%", {{0, host::Signal::constant(0.5f)}, {1000, host::Signal::constant(1.0f)}});
    host::ProcessMeter meter;
    rig.module.setMeter(&meter);
    rig.render(2048);

    std::vector<host::FunctionTiming> called;
    for (const auto& f : meter.functions())
        if (f.calls > 0) called.push_back(f);
    ASSERT_EQ(called.size(), 2u);
    EXPECT_EQ(called[0].installedAt, 0);
    EXPECT_EQ(called[0].samples, 1000);
    EXPECT_EQ(called[0].calls, 16);  // 15 blocks and the stretch up to the change
    EXPECT_EQ(called[1].installedAt, 1000);
    EXPECT_EQ(called[1].number, called[0].number + 1);
    EXPECT_EQ(called[1].samples, 1048);
    EXPECT_EQ(called[1].calls, 17);
    EXPECT_EQ(meter.total().samples, 2048);
    EXPECT_GT(called[1].ticks, 0u);
}

TEST(ProcessMeter, InterruptedCallsAreLeftOutAndTheReadingCostTakenOff) {
    host::ProcessMeter meter;
    meter.installed(0);
    for (int i = 0; i < 999; ++i) meter.called(64, 1000 + i % 7);  // 1000..1006 ticks
    meter.called(64, 1000000);                                    // preempted
    const host::FunctionTiming& f = meter.functions().front();
    EXPECT_EQ(f.calls, 1000);
    const host::KeptTiming k = host::keptTiming(f, 100.0);
    EXPECT_EQ(k.leftOutCalls, 1);
    EXPECT_EQ(k.calls, 999);
    EXPECT_EQ(k.samples, 999 * 64);
    double expected = 0;
    for (int i = 0; i < 999; ++i) expected += 1000 + i % 7 - 100;
    EXPECT_DOUBLE_EQ(k.ticks, expected);
    // Readings below the reading cost count as no time rather than negative time.
    EXPECT_EQ(host::keptTiming(f, 1e9).ticks, 0.0);
}

TEST(ProcessMeter, CallsBeforeAnyInstallationGoToTheDefault) {
    host::ProcessMeter meter;
    meter.called(10, 5);
    meter.installed(64);
    meter.called(20, 5);
    ASSERT_EQ(meter.functions().size(), 2u);
    EXPECT_EQ(meter.functions()[0].number, 0);
    EXPECT_EQ(meter.functions()[0].samples, 10);
    EXPECT_EQ(meter.functions()[1].number, 1);
    EXPECT_EQ(meter.functions()[1].installedAt, 64);
}

}  // namespace
