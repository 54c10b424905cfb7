// Single tones: one level alone, the finished-tone check of the third harmonic, the pitch
// modes and the Pitch Mode switch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/spectral_osc8/reference.h"

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;
constexpr double kRate = 48000.0;
// The Normal tables' accuracy for one harmonic h at unit level (see reference.h).
double normalTolerance(int h) { return h * h * (M_PI / 1024) * (M_PI / 1024) + 1e-6; }

struct LevelAlone {
    int harmonic;       // 1..8
    double panel;       // the level in panel units
};

class OneLevel : public ::testing::TestWithParam<LevelAlone> {};

// Level h alone at value L gives L sin(h theta), theta advancing at 440 Hz.
TEST_P(OneLevel, GivesOneScaledHarmonic) {
    const LevelAlone k = GetParam();
    zrtest::Rig rig("spectral_osc8");
    rig.list("Active", 1);
    rig.panel("Level " + std::to_string(k.harmonic), k.panel);
    const auto out = rig.render(4800);
    const double level = static_cast<float>(k.panel / 10.0);
    double peak = 0.0;
    for (int64_t c = 0; c < 4800; ++c) {
        // 4800 samples at 440 Hz: the increment's float rounding moves the phase by less than
        // 3e-6 cycles, 2e-5 h radians.
        const double want = level * std::sin(kTwoPi * k.harmonic * 440.0 * c / kRate);
        ASSERT_NEAR(out[c], want, std::fabs(level) * (normalTolerance(k.harmonic) + 2e-5 * k.harmonic)) << c;
        peak = std::max(peak, std::fabs(static_cast<double>(out[c])));
    }
    EXPECT_NEAR(peak, std::fabs(level), 1e-3 * std::fabs(level));  // 440 Hz at 48 kHz passes near every peak
}

INSTANTIATE_TEST_SUITE_P(Levels, OneLevel,
                         ::testing::Values(LevelAlone{1, 10.0}, LevelAlone{2, 5.0}, LevelAlone{3, -3.3},
                                           LevelAlone{8, 2.5}));

// The finished tone: Level 1 at panel 10 and Level 3 at panel 3.3 give 440 Hz with its third
// harmonic at a third of it (0.33), nothing else, for one second.
TEST(SpectralTone, ThirdHarmonicAtAThird) {
    zrtest::Rig rig("spectral_osc8", 48000, 64);
    rig.list("Active", 1);
    rig.panel("Level 1", 10.0);
    rig.panel("Level 3", 3.3);
    const auto out = rig.render(48000);
    const double a1 = sotest::amplitudeAt(out, 440.0, kRate);
    const double a3 = sotest::amplitudeAt(out, 1320.0, kRate);
    EXPECT_NEAR(a1, 1.0, 1e-4);
    EXPECT_NEAR(a3, 0.33, 1e-4);
    EXPECT_NEAR(a3 / a1, 0.33, 1e-4);
    for (double hz : {220.0, 880.0, 1760.0, 2200.0, 3520.0}) EXPECT_LT(sotest::amplitudeAt(out, hz, kRate), 1e-4) << hz;
}

struct ModePitch {
    const char* name;
    int mode;
    float pitch;
};

class PitchModes : public ::testing::TestWithParam<ModePitch> {};

// 0.5 Oct, 0.044 Khz and 440 Hz are the same 440 Hz tone.
TEST_P(PitchModes, Give440Hz) {
    const ModePitch k = GetParam();
    zrtest::Rig rig("spectral_osc8");
    rig.list("Active", 1);
    rig.list("Pitch Mode", k.mode);
    rig.value("Pitch", k.pitch);
    rig.panel("Level 1", 10.0);
    const auto out = rig.render(4800);
    for (int64_t c = 0; c < 4800; ++c)
        ASSERT_NEAR(out[c], std::sin(kTwoPi * 440.0 * c / kRate), normalTolerance(1) + 2e-5) << k.name << " at " << c;
}

INSTANTIATE_TEST_SUITE_P(Modes, PitchModes,
                         ::testing::Values(ModePitch{"Oct", 0, 0.5f}, ModePitch{"Khz", 1, 0.044f},
                                           ModePitch{"Hz", 2, 44.0f}));

struct ModeSwitch {
    const char* name;
    int toMode;
    double hzAfter;  // the tone's frequency after the switch
};

class PitchModeSwitch : public ::testing::TestWithParam<ModeSwitch> {};

// Switching Pitch Mode while Pitch is static recomputes the increment from the present pitch
// value; a mode outside the list keeps the increment it had. The phase runs on.
TEST_P(PitchModeSwitch, RecomputesTheStaticIncrement) {
    const ModeSwitch k = GetParam();
    zrtest::Rig rig("spectral_osc8");
    rig.list("Active", 1);
    rig.value("Pitch", 0.044f);  // Oct: 13.75 * 2^0.44 Hz
    rig.plan("Pitch Mode", {{0, host::Signal::constant(0)}, {1000, host::Signal::constant(static_cast<float>(k.toMode))}});
    rig.panel("Level 1", 10.0);
    const auto out = rig.render(3000);
    const double hzBefore = 13.75 * std::pow(2.0, 10.0 * 0.044f);
    for (int64_t c = 0; c < 3000; ++c) {
        const double cycles = c < 1000 ? hzBefore * c / kRate : (hzBefore * 1000 + k.hzAfter * (c - 1000)) / kRate;
        ASSERT_NEAR(out[c], std::sin(kTwoPi * cycles), normalTolerance(1) + 2e-5) << k.name << " at " << c;
    }
}

INSTANTIATE_TEST_SUITE_P(Switch, PitchModeSwitch,
                         ::testing::Values(ModeSwitch{"to Khz", 1, 440.0}, ModeSwitch{"to Hz", 2, 0.44},
                                           ModeSwitch{"to an unknown mode", 5, 13.75 * std::pow(2.0, 10.0 * 0.044f)}));

}  // namespace
