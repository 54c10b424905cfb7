// A delay time's reach as every host of ours computes it, from big_delay's own declaration:
// where its memory ends in each Time Mode and at each rate, the panel values hosts show, and
// a value held to it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "host/delay_reach.h"
#include "host/pin_text.h"
#include "tests/support/module_test.h"

namespace {

const host::DelayReachDeclaration& bigDelayReach() {
    static const host::DelayReachDeclaration declared = [] {
        host::Host h;
        host::Instance m(h, zrtest::deliverable("big_delay"), "big_delay", 48000.0f, 64);
        const host::PinInfo& time = m.pins()[static_cast<size_t>(m.pinIndex("Delay_Time"))];
        EXPECT_TRUE(time.delayReach);
        EXPECT_EQ(time.delayReach->unitList, m.pinIndex("Time Mode"));
        return *time.delayReach;
    }();
    return declared;
}

struct ReachCase {
    float rate;
    int timeMode;
    uint32_t memory;
    double highestPanel;  // about: the memory's last sample in the Time Mode's unit
};
void PrintTo(const ReachCase& k, std::ostream* os) { *os << k.rate << " Hz, Time Mode " << k.timeMode; }

class DelayReach : public ::testing::TestWithParam<ReachCase> {};

// The highest value is the last float whose delay (the product of the two floats, as the
// module forms it) lies within the memory's last sample, and the panel value shown for it
// gives back that float.
TEST_P(DelayReach, EndsAtTheMemorysLastSample) {
    const ReachCase& k = GetParam();
    const auto r = host::reachAt(bigDelayReach(), k.rate, k.timeMode);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->memorySamples, k.memory);
    const double last = k.memory - 1.0;
    EXPECT_LE(static_cast<double>(r->highest) * r->samplesPerValue, last);
    EXPECT_GT(static_cast<double>(std::nextafter(r->highest, 1e30f)) * r->samplesPerValue, last);
    EXPECT_EQ(host::sampleValueOfPanel(r->highestPanel), r->highest);
    EXPECT_NEAR(r->highestPanel, k.highestPanel, k.highestPanel * 1e-6);
    EXPECT_EQ(r->lowest, 0.0f);
    EXPECT_EQ(r->lowestPanel, 0.0);
    EXPECT_NEAR(r->wrapSpan() * r->samplesPerValue, k.memory, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Host, DelayReach,
    ::testing::Values(ReachCase{48000, 0, 1u << 23, 174.7626},     // the 175 s wraps
                      ReachCase{44100, 0, 1u << 23, 190.2178},     // more than the pin's 174 s
                      ReachCase{8000, 0, 1u << 23, 1048.5758},
                      ReachCase{48001, 0, 1u << 24, 349.5180},     // strictly above 48 kHz: twice
                      ReachCase{48000, 1, 1u << 23, 174762.6},     // 300 ms and far more
                      ReachCase{384000, 1, 1u << 26, 174762.7},
                      ReachCase{48000, 2, 1u << 23, 8388606.9},    // the float below 838860.7
                      ReachCase{192001, 2, 1u << 26, 67108860.0}));

TEST(DelayReachRules, UndeclaredUnitsHoldingAndTheWidest) {
    const host::DelayReachDeclaration& d = bigDelayReach();
    EXPECT_FALSE(host::reachAt(d, 48000, 3));  // no Time Mode: the module keeps its unit
    EXPECT_EQ(host::reachesAt(d, 48000).size(), 3u);
    // Samples at the highest rate: the longest a control must offer.
    EXPECT_EQ(host::widestReachPanel(d), 67108860.0);

    const host::Reach r = *host::reachAt(d, 48000, 0);
    const float beyond = host::sampleValueOfPanel(175);
    EXPECT_TRUE(host::holdToReach(beyond, r).held);
    EXPECT_EQ(host::holdToReach(beyond, r).value, r.highest);
    EXPECT_FALSE(host::holdToReach(r.highest, r).held);
    EXPECT_EQ(host::holdToReach(0.5f, r).value, 0.5f);
    EXPECT_EQ(host::holdToReach(-0.01f, r).value, 0.0f);
    EXPECT_TRUE(host::holdToReach(-0.01f, r).held);
    EXPECT_TRUE(std::isnan(host::holdToReach(std::numeric_limits<float>::quiet_NaN(), r).value));
    EXPECT_EQ(host::describeReach(r, "Time(s)"), "0 to 174.76263 (Time(s) at 48000 Hz)");
}

TEST(PinTexts, PanelValuesOfSampleValuesAreTheShortestThatGiveThemBack) {
    EXPECT_EQ(host::panelValueOf(0.001f), 0.01);
    EXPECT_EQ(host::panelValueOf(17.5f), 175.0);
    EXPECT_EQ(host::panelValueOf(host::sampleValueOfPanel(-1234.5678)), -1234.5678);
    EXPECT_EQ(host::panelValueOf(0.0f), 0.0);
    EXPECT_TRUE(std::isinf(host::panelValueOf(std::numeric_limits<float>::infinity())));
}

}  // namespace
