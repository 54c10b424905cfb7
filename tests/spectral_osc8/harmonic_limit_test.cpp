// The harmonic limit: harmonic h of a fundamental f0 stays while h <= limitHz / f0, with the
// document's cases for zero, negative and out-of-range fundamentals.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/spectral_osc8/reference.h"

namespace {

using sotest::fixed;
using sotest::moving;
using sotest::Scenario;

constexpr double kTwoPi = 6.283185307179586476925286766559;

struct LimitCase {
    const char* name;
    int mode;
    float pitch;
    double limitPanel;
    int limitOn;
    int kept;  // harmonics expected to sound, from the rule worked out by hand
};

class HarmonicLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(HarmonicLimit, KeepsHarmonicsUnderTheLimit) {
    const LimitCase k = GetParam();
    Scenario s;
    s.pitchMode = k.mode;
    s.pitch = fixed(k.pitch);
    // A zero fundamental does not move the phase: a streaming phase input shows the harmonics.
    if (k.pitch == 0.0f) s.phase = moving([](int64_t c) { return static_cast<float>(c % 101) / 101.0f; });
    for (auto& l : s.level) l = fixed(1.0f);
    s.freqLimitPanel = k.limitPanel;
    s.limitFreq = k.limitOn;
    s.keptFor = [kept = k.kept](float) { return kept; };
    zrtest::Rig rig("spectral_osc8", s.rate, s.block);
    sotest::apply(s, rig);
    const auto out = rig.render(1000);
    const auto want = sotest::reference(s, 1000);
    const auto d = sotest::deviation(out, want);
    EXPECT_LE(d.max, sotest::tolerance(s, 1000)) << k.name << " at " << d.at << ": " << out[d.at] << " vs " << want[d.at];
    if (k.kept == 0) {
        for (float v : out) ASSERT_EQ(v, 0.0f) << k.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HarmonicLimit,
    ::testing::Values(
        LimitCase{"440 Hz under 20 kHz: n = 45", 0, 0.5f, 20000, 1, 8},
        LimitCase{"3 kHz (Khz 0.3): n = 6", 1, 0.3f, 20000, 1, 6},
        LimitCase{"3 kHz (Hz 300): n = 6", 2, 300.0f, 20000, 1, 6},
        LimitCase{"3 kHz with the limit off", 1, 0.3f, 20000, 0, 8},
        LimitCase{"2.5 kHz: quotient exactly 8", 1, 0.25f, 20000, 1, 8},
        LimitCase{"2.6 kHz: n = 7", 1, 0.26f, 20000, 1, 7},
        LimitCase{"limit 100 Hz (panel 100) above 440 Hz: n = 0", 0, 0.5f, 100, 1, 0},
        LimitCase{"limit 1000 Hz, 440 Hz: n = 2", 0, 0.5f, 1000, 1, 2},
        LimitCase{"Oct 0.41856 (250.2 Hz, n = 3.997) rounds to 246.9 Hz: n = 4", 0, 0.41856f, 1000, 1, 4},
        LimitCase{"zero fundamental removes nothing", 1, 0.0f, 20000, 1, 8},
        LimitCase{"-1 kHz: n = -20 removes nothing", 1, -0.1f, 20000, 1, 8},
        LimitCase{"-20 kHz: n = -1 removes nothing", 2, -2000.0f, 20000, 1, 8},
        LimitCase{"-30 kHz: n = 0 removes all", 1, -3.0f, 20000, 1, 0},
        LimitCase{"30 kHz: n = 0 removes all", 1, 3.0f, 20000, 1, 0},
        LimitCase{"Oct 2.0 (14 MHz) removes all", 0, 2.0f, 20000, 1, 0},
        LimitCase{"Oct 5.0 clamps to the top semitone", 0, 5.0f, 20000, 1, 0},
        LimitCase{"Oct -5.0 clamps to the bottom semitone", 0, -5.0f, 20000, 1, 8},
        LimitCase{"Oct NaN takes the bottom semitone", 0, std::numeric_limits<float>::quiet_NaN(), 20000, 1, 8}));

// The limit follows the first pitch sample of every call: a Khz pitch sweeping from 2 kHz to
// 3 kHz passes from 8 to 7 to 6 harmonics at call starts (blocks of 64).
TEST(HarmonicLimit, TakenFromEachCallsFirstPitchSample) {
    Scenario s;
    s.pitchMode = 1;
    s.pitch = moving([](int64_t c) { return 0.2f + 0.1f * static_cast<float>(c) / 2000.0f; });
    for (auto& l : s.level) l = fixed(0.5f);
    s.keptFor = [](float p) {
        const double q = 20000.0 / (10000.0 * p);
        return q >= 8.0 ? 8 : static_cast<int>(q);
    };
    zrtest::Rig rig("spectral_osc8", s.rate, s.block);
    sotest::apply(s, rig);
    const auto out = rig.render(2000);
    const auto d = sotest::deviation(out, sotest::reference(s, 2000));
    EXPECT_LE(d.max, sotest::tolerance(s, 2000)) << "at " << d.at;
}

// A streaming Freq Limit is read only at its status changes: its first value holds.
TEST(HarmonicLimit, StreamingLimitReadAtItsStatusChange) {
    Scenario s;
    s.pitch = fixed(0.5f);  // 440 Hz
    for (auto& l : s.level) l = fixed(0.5f);
    s.keptFor = [](float) { return 2; };  // 1000 Hz / 440 Hz
    zrtest::Rig rig("spectral_osc8", s.rate, s.block);
    sotest::apply(s, rig);
    rig.stream("Freq Limit (Hz)", [](int64_t c) { return 100.0f + static_cast<float>(c); });
    const auto out = rig.render(1000);
    const auto d = sotest::deviation(out, sotest::reference(s, 1000));
    EXPECT_LE(d.max, sotest::tolerance(s, 1000)) << "at " << d.at;
}

}  // namespace
