// Hard sync: rising edges into the positive range restart the phase, placed within the
// sample (precise wrappers) or at 0 (sample-accurate), and a static Sync rising above 0.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/spectral_osc8/reference.h"

namespace {

using sotest::fixed;
using sotest::moving;
using sotest::Scenario;

constexpr double kTwoPi = 6.283185307179586476925286766559;
constexpr double kTol = 4.8e-6 + 1e-6;  // one unit harmonic on the Normal tables

// -0.5 until 100, then 0.2 (an edge), -0.2, and 0.6 for nine samples (one edge: positives in
// a row reset once), then -0.3.
float syncPulse(int64_t c) {
    if (c < 100) return -0.5f;
    if (c == 100) return 0.2f;
    if (c == 101) return -0.2f;
    if (c <= 110) return 0.6f;
    return -0.3f;
}

struct Wrapper {
    const char* name;
    int syncAccuracy;
    int mode;
    float pitch;  // 440 Hz in each mode
};

class SyncEdge : public ::testing::TestWithParam<Wrapper> {};

TEST_P(SyncEdge, ThreeQuartersOfASample) {
    const Wrapper k = GetParam();
    Scenario s;
    s.pitchMode = k.mode;
    s.pitch = fixed(k.pitch);
    s.sync = moving(syncPulse);
    s.syncAccuracy = k.syncAccuracy;
    s.level[0] = fixed(1.0f);
    zrtest::Rig rig("spectral_osc8", s.rate, s.block);
    sotest::apply(s, rig);
    const auto out = rig.render(300);

    // Rising from -0.2 to 0.6, the line crosses zero 0.25 of a sample before the edge
    // sample: the precise wrappers start it at 0.6 / 0.8 = 0.75 of its increment, the
    // sample-accurate one at 0; the phase runs on from there through the positive samples.
    const double inc = 440.0 / 48000.0;
    const double start = k.syncAccuracy != 0 ? 0.75 * inc : 0.0;
    for (int64_t c = 102; c < 300; ++c)
        ASSERT_NEAR(out[c], std::sin(kTwoPi * (start + (c - 102) * inc)), kTol + 1e-6) << k.name << " at " << c;
    if (k.syncAccuracy == 0) { EXPECT_EQ(out[102], 0.0f); }
    // The edge at 100 (from -0.5 to 0.2) placed the phase at 0.2 / 0.7 of an increment.
    const double start100 = k.syncAccuracy != 0 ? 0.2 / 0.7 * inc : 0.0;
    EXPECT_NEAR(out[101], std::sin(kTwoPi * (start100 + inc)), kTol + 1e-6) << k.name;
    // And the whole run agrees with the model.
    const auto d = sotest::deviation(out, sotest::reference(s, 300));
    EXPECT_LE(d.max, sotest::tolerance(s, 300)) << k.name << " at " << d.at;
}

INSTANTIATE_TEST_SUITE_P(Wrappers, SyncEdge,
                         ::testing::Values(Wrapper{"processSyncPreciseOct", 1, 0, 0.5f},
                                           Wrapper{"processSyncPreciseLinear Khz", 1, 1, 0.044f},
                                           Wrapper{"processSyncPreciseLinear Hz", 1, 2, 44.0f},
                                           Wrapper{"processSyncSample Oct", 0, 0, 0.5f},
                                           Wrapper{"processSyncSample Khz", 0, 1, 0.044f}));

// Edges at block starts (no stretch before them), mid-block, with varied slopes, under every
// wrapper and render loop family, against the model.
float syncTrain(int64_t c) {
    const int64_t b = c / 64, i = c % 64;
    const bool high = b % 2 == 0 ? i < 20 : (i >= 37 && i < 50);
    return high ? 0.1f + 0.05f * static_cast<float>(c % 7) : -0.1f - 0.03f * static_cast<float>(c % 5);
}

struct TrainCase {
    const char* name;
    int syncAccuracy, mode;
    bool pitchStreams, levelsStream;
};

class SyncTrain : public ::testing::TestWithParam<TrainCase> {};

TEST_P(SyncTrain, MatchesTheModel) {
    const TrainCase k = GetParam();
    Scenario s;
    s.pitchMode = k.mode;
    const float base[3] = {0.5f, 0.044f, 44.0f};  // 440 Hz
    const float depth[3] = {0.05f, 0.02f, 20.0f};
    s.pitch = k.pitchStreams ? moving([b = base[k.mode], dp = depth[k.mode]](int64_t c) {
        return b + dp * static_cast<float>(std::sin(kTwoPi * c / 1900.0));
    })
                             : fixed(base[k.mode]);
    s.sync = moving(syncTrain);
    s.syncAccuracy = k.syncAccuracy;
    s.level[0] = fixed(0.8f);
    s.level[2] = k.levelsStream ? moving([](int64_t c) { return 0.3f * static_cast<float>(std::cos(c * 0.01)); })
                                : fixed(0.3f);
    s.level[7] = fixed(-0.1f);
    zrtest::Rig rig("spectral_osc8", s.rate, s.block);
    sotest::apply(s, rig);
    const auto out = rig.render(2000);
    const auto d = sotest::deviation(out, sotest::reference(s, 2000));
    EXPECT_LE(d.max, sotest::tolerance(s, 2000)) << k.name << " at " << d.at;
}

INSTANTIATE_TEST_SUITE_P(
    Trains, SyncTrain,
    ::testing::Values(TrainCase{"precise Oct, processBasic", 1, 0, false, false},
                      TrainCase{"precise Oct, processPitchOct", 1, 0, true, false},
                      TrainCase{"precise Oct, processPitchOctLevels", 1, 0, true, true},
                      TrainCase{"precise Khz, processLevels", 1, 1, false, true},
                      TrainCase{"precise Khz, processPitchLinear", 1, 1, true, false},
                      TrainCase{"precise Hz, processPitchLinearLevels", 1, 2, true, true},
                      TrainCase{"sample, processPitchOct", 0, 0, true, false},
                      TrainCase{"sample, processPitchLinearLevels", 0, 1, true, true}));

// A static Sync that rises above 0 restarts the phase once; staying above 0 does nothing.
TEST(SyncStatic, RisingAboveZeroResetsOnce) {
    zrtest::Rig rig("spectral_osc8");
    rig.list("Active", 1);
    rig.panel("Level 1", 10.0);
    rig.plan("Sync", {{0, host::Signal::constant(0.0f)},
                      {300, host::Signal::constant(0.5f)},
                      {400, host::Signal::constant(0.7f)},
                      {500, host::Signal::constant(-0.1f)},
                      {600, host::Signal::constant(0.2f)}});
    const auto out = rig.render(800);
    const double inc = 440.0 / 48000.0;
    auto phaseAt = [&](int64_t c) { return c < 300 ? c * inc : c < 600 ? (c - 300) * inc : (c - 600) * inc; };
    for (int64_t c = 0; c < 800; ++c)
        ASSERT_NEAR(out[c], std::sin(kTwoPi * phaseAt(c)), kTol + 1e-6) << c;
    EXPECT_EQ(out[300], 0.0f);
    EXPECT_EQ(out[600], 0.0f);
}

}  // namespace
