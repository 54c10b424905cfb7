// line_drop through the host: the cycle's audio and status reports against a literal
// per-sample re-computation, at several block sizes; the acceptance cycle written out by
// hand; the silent input and its sleep request.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/line_drop/reference_cycle.h"
#include "tests/support/module_test.h"

namespace {

using linedrop_ref::kActive;
using linedrop_ref::kDrop;
using linedrop_ref::kFade;
using linedrop_ref::kIn;
using linedrop_ref::kLevel;
using Plans = std::map<int, host::InputPlan>;
using Statuses = std::vector<std::pair<int64_t, int>>;

const char* const kPinName[] = {"In", "Out", "Active Time(s)", "Drop Out Time(s)",
                                "Drop Out Level (10=100%)", "Fade Time(s)"};

host::Signal k(float v) { return host::Signal::constant(v); }
float tone(int64_t c) { return 0.5f * std::sin(0.05f * static_cast<float>(c)) + 0.1f; }
float slowRise(int64_t c) { return 0.001f + 0.00001f * static_cast<float>(c); }
host::Signal toneS() { return host::Signal::streaming(tone); }
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Time pins in sample values (seconds / 10): at rate R a value v gives v x 10R samples.
struct Scenario {
    const char* name;
    float rate;
    int64_t samples;
    Plans (*plans)();
};

const Scenario kScenarios[] = {
    // Defaults (8 s, 0.5 s, level 0, fade 10 s) at 100 Hz: 800 + 50 samples, fade 1000.
    {"DefaultsStreaming", 100, 2600, [] { return Plans{{kIn, {{0, toneS()}}}}; }},
    {"DefaultsStatic", 100, 2600, [] { return Plans{{kIn, {{0, k(0.5f)}}}}; }},
    // 10 active, 5 dropped, jumps in one sample.
    {"Acceptance", 1000, 100, [] {
         return Plans{{kIn, {{0, k(0.5f)}}}, {kActive, {{0, k(0.001f)}}}, {kDrop, {{0, k(0.0005f)}}},
                      {kLevel, {{0, k(0.0f)}}}, {kFade, {{0, k(0.0f)}}}};
     }},
    // 30 active, 20 dropped, fades of 10 samples that complete.
    {"CompleteFadesStatic", 1000, 400, [] {
         return Plans{{kIn, {{0, k(0.3f)}}}, {kActive, {{0, k(0.003f)}}}, {kDrop, {{0, k(0.002f)}}},
                      {kLevel, {{0, k(0.02f)}}}, {kFade, {{0, k(0.001f)}}}};
     }},
    // The same with events on other pins mid-fade that change nothing but split the calls.
    {"CompleteFadesSplitByEvents", 1000, 400, [] {
         return Plans{{kIn, {{0, k(0.3f)}}},
                      {kActive, {{0, k(0.003f)}, {33, k(0.003f)}, {131, k(0.003f)}}},
                      {kDrop, {{0, k(0.002f)}}},
                      {kLevel, {{0, k(0.02f)}, {15, k(0.02f)}, {57, k(0.02f)}}},
                      {kFade, {{0, k(0.001f)}, {104, k(0.001f)}}}};
     }},
    // Phases shorter than a fade: the fades are cut short.
    {"CutFadesStatic", 1000, 300, [] {
         return Plans{{kIn, {{0, k(-0.4f)}}}, {kActive, {{0, k(0.001f)}}}, {kDrop, {{0, k(0.0008f)}}},
                      {kLevel, {{0, k(0.01f)}}}, {kFade, {{0, k(0.003f)}}}};
     }},
    {"CutFadesStreaming", 1000, 300, [] {
         return Plans{{kIn, {{0, toneS()}}}, {kActive, {{0, k(0.001f)}}}, {kDrop, {{0, k(0.0008f)}}},
                      {kLevel, {{0, k(0.01f)}}}, {kFade, {{0, k(0.003f)}}}};
     }},
    // The cycle survives every switch between streaming, static, silent and back.
    {"SwitchesBetweenInputKinds", 1000, 900, [] {
         return Plans{{kIn, {{0, toneS()}, {137, k(0.3f)}, {260, k(0.0f)}, {400, toneS()},
                             {555, k(0.7f)}, {700, k(-0.7f)}, {811, toneS()}}},
                      {kActive, {{0, k(0.004f)}}}, {kDrop, {{0, k(0.0025f)}}},
                      {kLevel, {{0, k(0.01f)}}}, {kFade, {{0, k(0.0015f)}}}};
     }},
    // Active Time 0: every sample belongs to the drop-out phase.
    {"ActiveTimeZeroStatic", 1000, 200, [] {
         return Plans{{kIn, {{0, k(0.4f)}}}, {kActive, {{0, k(0.0f)}}}, {kDrop, {{0, k(0.003f)}}},
                      {kLevel, {{0, k(0.02f)}}}, {kFade, {{0, k(0.001f)}}}};
     }},
    {"ActiveTimeZeroStreaming", 1000, 200, [] {
         return Plans{{kIn, {{0, toneS()}}}, {kActive, {{0, k(0.0f)}}}, {kDrop, {{0, k(0.003f)}}},
                      {kLevel, {{0, k(0.02f)}}}, {kFade, {{0, k(0.001f)}}}};
     }},
    // A Drop Out Level change mid-cycle changes the step at once, not the counters.
    {"LevelChangesStatic", 1000, 300, [] {
         return Plans{{kIn, {{0, k(0.5f)}}}, {kActive, {{0, k(0.002f)}}}, {kDrop, {{0, k(0.003f)}}},
                      {kLevel, {{0, k(0.0f)}, {27, k(0.03f)}, {41, k(0.01f)}, {90, k(0.05f)}, {170, k(0.0f)}}},
                      {kFade, {{0, k(0.0012f)}}}};
     }},
    {"LevelChangesStreaming", 1000, 300, [] {
         return Plans{{kIn, {{0, toneS()}}}, {kActive, {{0, k(0.002f)}}}, {kDrop, {{0, k(0.003f)}}},
                      {kLevel, {{0, k(0.0f)}, {27, k(0.03f)}, {41, k(0.01f)}, {90, k(0.05f)}, {170, k(0.0f)}}},
                      {kFade, {{0, k(0.0012f)}}}};
     }},
    // No sample to spend in the cycle: the input at the current envelope, then it resumes.
    {"BothLengthsZero", 1000, 200, [] {
         return Plans{{kIn, {{0, k(0.5f)}, {70, toneS()}}},
                      {kActive, {{0, k(0.0f)}, {120, k(0.002f)}}}, {kDrop, {{0, k(-0.001f)}}},
                      {kLevel, {{0, k(0.02f)}}}, {kFade, {{0, k(0.001f)}}}};
     }},
    // NaN and negative times: phases left out, a one-sample fade.
    {"NaNAndNegativeTimes", 1000, 300, [] {
         return Plans{{kIn, {{0, k(0.5f)}}},
                      {kActive, {{0, k(kNaN)}, {40, k(0.002f)}, {160, k(-3.0f)}}},
                      {kDrop, {{0, k(0.001f)}, {100, k(-kInf)}, {130, k(0.001f)}}},
                      {kLevel, {{0, k(0.03f)}}},
                      {kFade, {{0, k(kNaN)}, {60, k(-1.0f)}, {200, k(0.0005f)}}}};
     }},
    // Lengths beyond the int32 range are held at its top; a fade beyond the float range
    // never moves the gain; a fade far below one sample jumps.
    {"HugeAndTinyTimes", 1000, 300, [] {
         return Plans{{kIn, {{0, toneS()}, {150, k(0.25f)}}},
                      {kActive, {{0, k(0.002f)}, {100, k(1e30f)}, {250, k(0.001f)}}},
                      {kDrop, {{0, k(1e30f)}, {50, k(kInf)}, {80, k(0.002f)}}},
                      {kLevel, {{0, k(0.04f)}}},
                      {kFade, {{0, k(0.001f)}, {30, k(1e30f)}, {60, k(kInf)}, {90, k(1e-44f)}}}};
     }},
    // Drop Out Level outside its range: NaN, above full level, -inf (folded).
    {"LevelOutOfRange", 1000, 300, [] {
         return Plans{{kIn, {{0, k(0.5f)}}}, {kActive, {{0, k(0.002f)}}}, {kDrop, {{0, k(0.0015f)}}},
                      {kLevel, {{0, k(kNaN)}, {60, k(3.0f)}, {120, k(-kInf)}, {180, k(1e30f)}, {240, k(0.0f)}}},
                      {kFade, {{0, k(1e-44f)}, {150, k(0.0007f)}}}};
     }},
    // Time pins that stream are read at their status change only.
    {"StreamingTimePins", 1000, 300, [] {
         return Plans{{kIn, {{0, k(0.5f)}}},
                      {kActive, {{0, host::Signal::streaming(slowRise)}}},
                      {kDrop, {{0, k(0.001f)}, {35, host::Signal::streaming(slowRise)}}},
                      {kLevel, {{0, host::Signal::streaming(slowRise)}}},
                      {kFade, {{0, host::Signal::streaming(slowRise)}}}};
     }},
};

struct Rendered {
    std::vector<float> out;
    Statuses statuses;
    std::vector<int64_t> sleeps;
};

Rendered renderThroughHost(const Scenario& s, int32_t block) {
    zrtest::Rig rig("line_drop", s.rate, block);
    for (auto& [pin, plan] : s.plans()) rig.plan(kPinName[pin], plan);
    Rendered r;
    r.out = rig.render(s.samples);
    for (const auto& e : rig.statusEvents()) {
        EXPECT_EQ(e.pinName, "Out");
        r.statuses.push_back({e.t, e.status});
    }
    r.sleeps = rig.sleepClocks();
    return r;
}

class LineDropCycle : public ::testing::TestWithParam<std::tuple<Scenario, int32_t>> {};

// Exact: the document fixes every sum and product as a float rounding.
TEST_P(LineDropCycle, MatchesPerSampleRecomputation) {
    const auto& [s, block] = GetParam();
    const Rendered got = renderThroughHost(s, block);
    const linedrop_ref::Result want = linedrop_ref::run(s.rate, s.plans(), s.samples);
    ASSERT_EQ(got.out.size(), want.out.size());
    for (size_t i = 0; i < want.out.size(); ++i) {
        ASSERT_FALSE(std::isnan(got.out[i])) << "at " << i;
        ASSERT_EQ(got.out[i], want.out[i]) << "at " << i;
    }
    EXPECT_EQ(got.statuses, want.statuses);
}

INSTANTIATE_TEST_SUITE_P(
    Scenarios, LineDropCycle,
    ::testing::Combine(::testing::ValuesIn(kScenarios), ::testing::Values(1, 7, 64, 1000)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_block" +
               std::to_string(std::get<1>(info.param));
    });

// Events on other pins mid-fade split the calls; the audio is the same as without them, and
// the status reports are the same apart from the streaming report each event itself sends.
TEST(LineDropSplit, EventsMidFadeChangeNothingButTheirOwnReport) {
    const Scenario& plain = kScenarios[3];
    const Scenario& split = kScenarios[4];
    ASSERT_STREQ(split.name, "CompleteFadesSplitByEvents");
    const Rendered a = renderThroughHost(plain, 64);
    const Rendered b = renderThroughHost(split, 64);
    EXPECT_EQ(a.out, b.out);
    const std::vector<int64_t> eventClocks{15, 33, 57, 104, 131};
    Statuses withoutEvents;
    for (const auto& s : b.statuses) {
        const bool ownReport = s.second == 2 && std::find(eventClocks.begin(), eventClocks.end(), s.first) != eventClocks.end();
        if (!ownReport) withoutEvents.push_back(s);
    }
    EXPECT_EQ(withoutEvents, a.statuses);
    EXPECT_EQ(b.statuses.size(), a.statuses.size() + eventClocks.size());
}

// The acceptance cycle written out: 0.5 for 10 samples, 0 for 5, repeating; status 1 at the
// first sample of each phase (the gain lands on its target there), status 2 one sample after
// each phase ends.
TEST(LineDropAcceptance, TenOnFiveOffWithExactReports) {
    for (int32_t block : {64, 16, 3}) {
        SCOPED_TRACE(block);
        zrtest::Rig rig("line_drop", 1000, block);
        rig.panel("In", 5);
        rig.panel("Drop Out Level (10=100%)", 0);
        rig.panel("Fade Time(s)", 0);
        rig.panel("Active Time(s)", 0.01);
        rig.panel("Drop Out Time(s)", 0.005);
        auto out = rig.render(100);
        for (int i = 0; i < 100; ++i) ASSERT_EQ(out[i], i % 15 < 10 ? 0.5f : 0.0f) << i;

        Statuses want(5, {0, 2});  // one per input's first status change, all streaming
        for (int64_t start = 0; start < 100; start += 15) {
            want.push_back({start, 1});
            want.push_back({start + 10, 2});
            if (start + 10 >= 100) break;
            want.push_back({start + 10, 1});
            want.push_back({start + 15, 2});
        }
        Statuses got;
        for (const auto& e : rig.statusEvents()) got.push_back({e.t, e.status});
        EXPECT_EQ(got, want);
        EXPECT_TRUE(rig.sleepClocks().empty());
    }
}

// Defaults at 100 Hz: each drop-out phase takes the gain from 1.0 to about 0.95 (50 steps of
// 1/1000), the next active phase brings it back in about 50 samples and holds it there.
TEST(LineDropDefaults, DropOutDipsToAboutNinetyFivePercent) {
    zrtest::Rig rig("line_drop", 100, 64);
    rig.value("In", 0.5f);
    auto out = rig.render(2 * 850);
    EXPECT_EQ(out[799], 0.5f);
    EXPECT_NEAR(out[849], 0.5f * 0.95f, 0.5f * 1e-5f);
    for (int i = 100; i < 800; ++i) ASSERT_EQ(out[i], 0.5f) << i;  // the held plateau
    Statuses got;
    for (const auto& e : rig.statusEvents()) got.push_back({e.t, e.status});
    // Opening fade ends at clock 0, phases end at 800 and 850, the gain is back at ~900.
    ASSERT_GE(got.size(), 9u);
    EXPECT_EQ(got[5], (std::pair<int64_t, int>{0, 1}));
    EXPECT_EQ(got[6], (std::pair<int64_t, int>{800, 2}));
    EXPECT_EQ(got[7], (std::pair<int64_t, int>{850, 2}));
    EXPECT_EQ(got[8].second, 1);
    EXPECT_NEAR(static_cast<double>(got[8].first), 900.0, 1.0);
}

// In static at 0: zeros, status 1 once, sleep asked in the call in which blockSize samples
// have been rendered since; a later event on another pin wakes it and it asks again.
TEST(LineDropSilent, ZerosAndSleep) {
    zrtest::Rig rig("line_drop", 48000, 64);
    rig.plan("Drop Out Level (10=100%)", {{0, k(0.0f)}, {300, k(0.01f)}});
    rig.plan("In", {{0, k(0.0f)}});
    auto out = rig.render(512);
    for (float v : out) ASSERT_EQ(v, 0.0f);
    int ones = 0;
    for (const auto& e : rig.statusEvents()) ones += e.status == 1;
    EXPECT_EQ(ones, 1);
    EXPECT_EQ(rig.sleepClocks(), (std::vector<int64_t>{0, 300}));
}

TEST(LineDropSilent, CountdownRestartsWhenInTurnsZero) {
    // Static 0.5 until 100, then 0: calls [100,128) leave 36, [128,192) reach the sleep.
    zrtest::Rig rig("line_drop", 48000, 64);
    rig.plan("In", {{0, k(0.5f)}, {100, k(0.0f)}});
    auto out = rig.render(400);
    for (int i = 100; i < 400; ++i) ASSERT_EQ(out[i], 0.0f) << i;
    EXPECT_EQ(rig.sleepClocks(), (std::vector<int64_t>{128}));
    EXPECT_EQ(rig.statusEvents().back().t, 100);
    EXPECT_EQ(rig.statusEvents().back().status, 1);
}

// Changing Drop Out Level changes the step at once and leaves the counters: phase ends stay
// where the lengths put them.
TEST(LineDropLevel, ChangeMidCycleKeepsPhaseClocks) {
    zrtest::Rig rig("line_drop", 1000, 64);
    rig.value("In", 0.5f);
    rig.value("Active Time(s)", 0.002f);    // 20 samples
    rig.value("Drop Out Time(s)", 0.003f);  // 30 samples
    rig.value("Fade Time(s)", 0.01f);       // 100 samples: fades never complete
    rig.plan("Drop Out Level (10=100%)", {{0, k(0.0f)}, {37, k(0.05f)}});
    rig.render(200);
    std::vector<int64_t> phaseEnds;
    for (const auto& e : rig.statusEvents())
        if (e.status == 2 && e.t != 0 && e.t != 37) phaseEnds.push_back(e.t);
    EXPECT_EQ(phaseEnds, (std::vector<int64_t>{20, 50, 70, 100, 120, 150, 170, 200}));
}

}  // namespace
