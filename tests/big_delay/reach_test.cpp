// Delay_Time's reach as the module declares it (its traits) is where its memory ends: at the
// highest value every host lets a user set, a click echoes within the memory (its last
// sample, read interpolated in Modulated Time); one float further the delay wraps and the
// click comes back at once. Against the module itself, so that the declaration and the
// memory cannot drift apart.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "host/delay_reach.h"
#include "tests/big_delay/inspect.h"
#include "tests/big_delay/test_name.h"
#include "tests/support/module_test.h"

namespace {

using zrtest::Rig;

struct ReachCase {
    const char* what;
    float rate;
    int timeMode;
};
void PrintTo(const ReachCase& k, std::ostream* os) { *os << k.what; }

// The clock of the first sample that is not 0, or -1.
int64_t firstSound(const std::vector<float>& out) {
    for (size_t c = 0; c < out.size(); ++c)
        if (out[c] != 0.0f) return static_cast<int64_t>(c);
    return -1;
}

// A click at clock 0 through the delay at `value`, in Modulated Time, for `n` samples.
std::vector<float> clickThrough(const ReachCase& k, float value, int64_t n) {
    Rig rig("big_delay", k.rate, 4096);
    rig.list("Active", 1);
    rig.list("Time Mode", k.timeMode);
    rig.plan("Audio_In", {{0, host::Signal::constant(1.0f)}, {1, host::Signal::constant(0.0f)}});
    rig.value("Delay_Time", value);
    return rig.render(n);
}

class DeclaredReach : public ::testing::TestWithParam<ReachCase> {};

TEST_P(DeclaredReach, EndsWhereTheMemoryDoes) {
    const ReachCase& k = GetParam();
    Rig probe("big_delay", k.rate, 64);
    const host::PinInfo& time = probe.module.pins()[static_cast<size_t>(probe.pin("Delay_Time"))];
    ASSERT_TRUE(time.delayReach);
    const auto r = host::reachAt(*time.delayReach, k.rate, k.timeMode);
    ASSERT_TRUE(r);
    probe.list("Active", 1);
    probe.render(64);
    ASSERT_EQ(bigdelaytest::inspect(probe.module).memorySize, r->memorySamples);

    const auto m = static_cast<int64_t>(r->memorySamples);
    const std::vector<float> within = clickThrough(k, r->highest, m + 1);
    const int64_t echo = firstSound(within);
    const double x = static_cast<double>(r->highest) * r->samplesPerValue;
    EXPECT_EQ(echo, static_cast<int64_t>(x)) << "delay " << x;  // read with a weight 1 - fraction there
    EXPECT_LE(echo, m - 1);
    // Within a float's step of the end: no value a host could set reaches further.
    const double step = (static_cast<double>(std::nextafter(r->highest, 1e30f)) - r->highest) * r->samplesPerValue;
    EXPECT_GE(static_cast<double>(echo), m - 1 - step - 1) << "delay " << x;

    const std::vector<float> beyond = clickThrough(k, std::nextafter(r->highest, 1e30f), 64);
    const int64_t wrapped = firstSound(beyond);
    EXPECT_GE(wrapped, 0) << "one float past the reach, the click does not come back at once";
    EXPECT_LE(static_cast<double>(wrapped), step + 1.0);
}

INSTANTIATE_TEST_SUITE_P(BigDelay, DeclaredReach,
                         ::testing::Values(ReachCase{"Time(s) at 48000 Hz", 48000, 0},
                                           ReachCase{"Time(ms) at 48001 Hz", 48001, 1},
                                           ReachCase{"Samples at 44100 Hz", 44100, 2},
                                           ReachCase{"Time(s) at 8000 Hz", 8000, 0}),
                         [](const auto& info) { return bigdelaytest::testName(info.param.what); });

}  // namespace
