// The six render loops (and the reading accuracies that choose them) against the direct sum
// of sines, each with all eight harmonics and with Active Harmonics cutting them down.
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

#include "tests/spectral_osc8/reference.h"

namespace {

using sotest::fixed;
using sotest::moving;
using sotest::Scenario;

constexpr double kTwoPi = 6.283185307179586476925286766559;

float octSweep(int64_t c) { return 0.5f + 0.05f * static_cast<float>(std::sin(kTwoPi * c / 3000.0)); }
float khzSweep(int64_t c) { return 0.044f + 0.02f * static_cast<float>(std::sin(kTwoPi * c / 2500.0)); }
float hzSweep(int64_t c) { return 44.0f + 20.0f * static_cast<float>(std::sin(kTwoPi * c / 2700.0)); }
float phaseWobble(int64_t c) { return 0.3f * static_cast<float>(std::sin(kTwoPi * c / 700.0)); }
sotest::Fn levelWobble(int h) {
    return [h](int64_t c) { return 0.5f + 0.4f * static_cast<float>(std::sin(kTwoPi * c / (500.0 + 37.0 * h))); };
}

struct LoopCase {
    const char* name;
    int pitchMode;
    bool pitchStreams, levelsStream, phaseStreams;
    int pitchAccuracy, levelAccuracy;
    int soundQuality;
};

Scenario build(const LoopCase& k, int activeHarmonics) {
    Scenario s;
    s.pitchMode = k.pitchMode;
    const float staticPitch[3] = {0.5f, 0.044f, 44.0f};  // 440 Hz
    s.pitch = !k.pitchStreams ? fixed(staticPitch[k.pitchMode])
              : k.pitchMode == 0 ? moving(octSweep)
              : k.pitchMode == 1 ? moving(khzSweep)
                                 : moving(hzSweep);
    s.phase = k.phaseStreams ? moving(phaseWobble) : fixed(0.125f);
    const float staticLevel[8] = {1.0f, -0.5f, 0.33f, 0.25f, -0.2f, 0.16f, 0.14f, -0.125f};
    for (int h = 0; h < 8; ++h)
        s.level[h] = k.levelsStream && h % 3 != 1 ? moving(levelWobble(h)) : fixed(staticLevel[h]);
    s.pitchAccuracy = k.pitchAccuracy;
    s.levelAccuracy = k.levelAccuracy;
    s.soundQuality = k.soundQuality;
    s.activeHarmonics = activeHarmonics;
    return s;
}

class RenderLoops : public ::testing::TestWithParam<std::tuple<LoopCase, int>> {};

TEST_P(RenderLoops, MatchTheDirectSumOfSines) {
    const auto& [k, activeHarmonics] = GetParam();
    const Scenario s = build(k, activeHarmonics);
    constexpr int64_t n = 3000;
    zrtest::Rig rig("spectral_osc8", s.rate, s.block);
    sotest::apply(s, rig);
    const auto out = rig.render(n);
    const auto want = sotest::reference(s, n);
    const double tol = sotest::tolerance(s, n);
    const auto d = sotest::deviation(out, want);
    EXPECT_LE(d.max, tol) << k.name << ", Active Harmonics list " << activeHarmonics << ": at " << d.at
                          << " got " << out[static_cast<size_t>(d.at)] << " want " << want[static_cast<size_t>(d.at)];
}

// Which loop each row reaches: pitch per sample needs High pitch accuracy and a streaming
// pitch; levels per sample need High level accuracy and a streaming level.
const LoopCase kLoops[] = {
    {"processBasic", 0, false, false, false, 1, 1, 0},
    {"processBasic, streaming phase", 0, false, false, true, 1, 1, 0},
    {"processBasic, block-accurate Oct pitch", 0, true, false, false, 0, 1, 0},
    {"processBasic, block-accurate levels", 1, false, true, false, 1, 0, 0},
    {"processBasic, High quality", 0, false, false, false, 1, 1, 1},
    {"processLevels", 0, false, true, false, 1, 1, 0},
    {"processLevels, block-accurate Khz pitch, streaming phase", 1, true, true, true, 0, 1, 0},
    {"processPitchOct", 0, true, false, false, 1, 1, 0},
    {"processPitchOct, block-accurate levels, streaming phase", 0, true, true, true, 1, 0, 0},
    {"processPitchOctLevels", 0, true, true, true, 1, 1, 0},
    {"processPitchOctLevels, High quality", 0, true, true, false, 1, 1, 1},
    {"processPitchLinear, Khz", 1, true, false, false, 1, 1, 0},
    {"processPitchLinear, Hz, streaming phase", 2, true, false, true, 1, 1, 0},
    {"processPitchLinearLevels, Hz", 2, true, true, false, 1, 1, 0},
    {"processPitchLinearLevels, Khz, High quality", 1, true, true, true, 1, 1, 1},
};

// List values 7 (all eight), 2 (three harmonics), 0 (the fundamental alone).
INSTANTIATE_TEST_SUITE_P(AllLoops, RenderLoops,
                         ::testing::Combine(::testing::ValuesIn(kLoops), ::testing::Values(7, 2, 0)));

// The tolerance is not so loose that a wrong table size, a missing harmonic or a stale
// level would pass: each of these misses the reference by far more.
TEST(RenderLoops, ToleranceSeparatesTheTableSizes) {
    Scenario s = build(kLoops[0], 7);
    s.soundQuality = 1;
    const double high = sotest::tolerance(s, 1);
    s.soundQuality = 0;
    zrtest::Rig rig("spectral_osc8", s.rate, s.block);
    sotest::apply(s, rig);
    const auto out = rig.render(2000);
    // Normal tables exceed the High tolerance somewhere in 2000 samples.
    EXPECT_GT(sotest::deviation(out, sotest::reference(s, 2000)).max, high);
}

// Pin 20's buffer is cleared at its status change and serves the removed harmonics' levels,
// whatever the host had written into it.
TEST(RenderLoops, RemovedLevelsReadTheClearedZeroPin) {
    Scenario s = build(kLoops[5], 0);  // processLevels, the fundamental alone
    zrtest::Rig rig("spectral_osc8", s.rate, 64);
    sotest::apply(s, rig);
    rig.value("#20", 0.7f);
    const auto out = rig.render(64);  // one block: the host fills the buffer, the status clears it
    const auto d = sotest::deviation(out, sotest::reference(s, 64));
    EXPECT_LE(d.max, sotest::tolerance(s, 64)) << "at " << d.at;
}

}  // namespace

namespace {

// Active Harmonics list values outside 0..7 clamp to 1..8 harmonics: -3 keeps the
// fundamental alone, 12 keeps all eight.
INSTANTIATE_TEST_SUITE_P(OutOfListValues, RenderLoops,
                         ::testing::Combine(::testing::Values(kLoops[0], kLoops[9], kLoops[13]),
                                            ::testing::Values(-3, 12)));

}  // namespace
