// Instances of one library at two sample rates in one process: each renders what it renders
// alone, whichever opened last (the tables and scales an instance reads are those of its own
// rate, at open, at its status changes and while it renders).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/support/module_test.h"

namespace {

struct RateCase {
    const char* library;
    const char* movingPin;          // streams: an Oct pitch around 440 Hz, or a signal
    const char* valuePin = nullptr;  // set from its default (a level, a delay time)
    float value = 0.0f;
};

void play(zrtest::Rig& rig, const RateCase& c) {
    rig.stream(c.movingPin, [](int64_t t) { return 0.5f + 0.05f * std::sin(static_cast<float>(t) * 0.01f); });
    rig.list("Active", 1);
    if (c.valuePin != nullptr) rig.value(c.valuePin, c.value);
}

class TwoRates : public ::testing::TestWithParam<RateCase> {};

TEST_P(TwoRates, EachInstanceRendersAsAlone) {
    const RateCase& c = GetParam();
    for (float rate : {44100.0f, 96000.0f}) {
        const float other = rate == 44100.0f ? 96000.0f : 44100.0f;
        zrtest::Rig alone(c.library, rate);
        play(alone, c);
        const std::vector<float> expected = alone.render(1024);
        ASSERT_NE(*std::max_element(expected.begin(), expected.end()), 0.0f) << c.library << " plays";

        // `first` opens at `rate`, then `second` opens and starts at the other rate before
        // `first` takes its statuses, and again while `first` renders.
        zrtest::Rig first(c.library, rate);
        play(first, c);
        first.module.open();
        zrtest::Rig second(c.library, other);
        play(second, c);
        second.render(64);
        std::vector<float> got = first.render(64);
        zrtest::Rig third(c.library, other);
        play(third, c);
        third.render(64);
        const std::vector<float> rest = first.render(1024 - 64);
        got.insert(got.end(), rest.begin(), rest.end());
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i)
            ASSERT_EQ(got[i], expected[i]) << c.library << " at " << rate << " Hz, sample " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Modules, TwoRates,
                         ::testing::Values(RateCase{"audio_osc_a", "Pitch"}, RateCase{"multi_osc4", "Root Pitch"},
                                           RateCase{"multi_osc_out8", "Root Pitch"},
                                           RateCase{"spectral_osc8", "Pitch", "Level 1", 0.5f},
                                           // 0.01 s in Time(s): 441 or 960 samples
                                           RateCase{"big_delay", "Audio_In", "Delay_Time", 0.001f}),
                         [](const auto& info) { return std::string(info.param.library); });

}  // namespace
