// The pitch tables and conversions, against direct exponentials.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "pitch/pitch_tables.h"

namespace {

using pitch::Rounding;

class PitchTables : public ::testing::Test {
protected:
    static constexpr float kRate = 48000.0f;
    const pitch::RateTables& t = pitch::tablesFor(kRate);
};

TEST_F(PitchTables, KnownIncrements) {
    const double base0 = t.steps[0].base;
    EXPECT_EQ(pitch::octaveIncrement<Rounding::Nearest>(t, 0.0f), base0);
    EXPECT_NEAR(base0, 13.75 / kRate, 1e-7 * 13.75 / kRate);
    EXPECT_EQ(pitch::octaveIncrement<Rounding::Nearest>(t, 0.5f), base0 * 32);
    EXPECT_NEAR(base0 * 32, 440.0 / kRate, 1e-6 * 440.0 / kRate);
    // p = -0.05: x = -128, step 128 of octave -1 (to the float rounding of -0.05).
    EXPECT_NEAR(pitch::octaveIncrement<Rounding::Nearest>(t, -0.05f),
                static_cast<double>(t.steps[128].base) / 2, 1e-11);
    // x = -1 exactly (p = -2^-11 * 1.25 is not exact; p = -1/2048 gives x = -1.25): step 255
    // of octave -1 with f = 0.75.
    EXPECT_EQ(pitch::octaveIncrement<Rounding::Floor>(t, -1.0f / 2048.0f),
              (t.steps[254].slope * 0.75 + t.steps[254].base) / 2);
    // One volt doubles, up to the float rounding of 0.1.
    EXPECT_NEAR(pitch::octaveIncrement<Rounding::Nearest>(t, 0.1f) / base0, 2.0, 1e-6);
    EXPECT_EQ(pitch::linearIncrement(t, 0.001f, pitch::kKhz), 0.001f * static_cast<double>(t.kiloHertzFactor));
    EXPECT_NEAR(pitch::linearIncrement(t, 0.001f, pitch::kKhz), 10.0 / kRate, 1e-9);
    EXPECT_NEAR(pitch::linearIncrement(t, 0.001f, pitch::kHz), 0.01 / kRate, 1e-12);
}

TEST_F(PitchTables, SegmentsFollowTheExponential) {
    // Across the covered range, floor and nearest agree with 13.75 * 2^(10p) / rate to the
    // linear segment's error: under 1e-6 inside a segment, under 3e-6 where nearest rounding
    // extends a segment by half a step below its start.
    for (double p = -2.99; p < 3.09; p += 0.00731) {
        const double exact = 13.75 * std::pow(2.0, 10.0 * static_cast<double>(static_cast<float>(p))) / kRate;
        for (Rounding r : {Rounding::Floor, Rounding::Nearest})
            ASSERT_NEAR(pitch::octaveIncrement(t, static_cast<float>(p), r) / exact, 1.0, 3e-6) << p;
    }
    // On a step, both roundings give the same increment.
    EXPECT_EQ(pitch::octaveIncrement<Rounding::Floor>(t, 0.25f), pitch::octaveIncrement<Rounding::Nearest>(t, 0.25f));
    EXPECT_FLOAT_EQ(t.steps[255].base + t.steps[255].slope, 2 * t.steps[0].base);
}

// At the ends of the covered span every pitch that still floors or rounds into the tables is
// converted as it is: x = 2560 p up to 7935.999... with floor and to 7935.4999... with nearest
// rounding (octave 30, step 255), and down to -7680.5 with nearest rounding (octave -30).
TEST_F(PitchTables, TheWholeCoveredSpanIsConvertedAsItIs) {
    struct EdgeCase {
        float p;
        Rounding rounding;
        int step;  // the table step the pitch must use, its fraction x - step
    };
    const EdgeCase cases[] = {
        {3.0998027324676514f, Rounding::Nearest, 7935},  // x = 7935.495: rounds to 7935
        {7935.4995f / 2560.0f, Rounding::Nearest, 7935},
        {7935.9995f / 2560.0f, Rounding::Floor, 7935},
        {-7680.4995f / 2560.0f, Rounding::Nearest, -7680},  // f just above -0.5
        {-3.0f, Rounding::Nearest, -7680},
        {-3.0f, Rounding::Floor, -7680},
    };
    for (const EdgeCase& c : cases) {
        const double x = 2560.0 * static_cast<double>(c.p);
        const double f = x - c.step;
        const pitch::StepPair& s = t.steps[c.step & 255];
        const double expected = (static_cast<double>(s.slope) * f + s.base) * pitch::octaveTable[(c.step >> 8) + 30];
        EXPECT_EQ(pitch::octaveIncrement(t, c.p, c.rounding), expected) << "p " << c.p << " x " << x;
    }
    // Panel 30.998027324676514: 614324.5478 cycles per sample at 48 kHz (614316.2390 if the
    // span were cut at 7935.49).
    EXPECT_NEAR(pitch::octaveIncrement<Rounding::Nearest>(t, 3.0998027324676514f), 614324.5478, 1e-3);
}

TEST_F(PitchTables, OutOfRangePitchesClampInsideTheTables) {
    const double top = pitch::octaveIncrement<Rounding::Floor>(t, 3.0999f);
    const double bottom = pitch::octaveIncrement<Rounding::Floor>(t, -3.0f);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float p : {3.2f, 1e30f, inf}) {
        EXPECT_NEAR(pitch::octaveIncrement<Rounding::Floor>(t, p), top, top * 1e-3) << p;
        EXPECT_TRUE(std::isfinite(pitch::octaveIncrement<Rounding::Nearest>(t, p)));
    }
    for (float p : {-3.5f, -1e30f, -inf, nan}) {
        EXPECT_EQ(pitch::octaveIncrement<Rounding::Floor>(t, p), bottom) << p;
        EXPECT_EQ(pitch::octaveIncrement<Rounding::Nearest>(t, p), bottom) << p;
    }
    EXPECT_EQ(pitch::limitFrequency(10.0f, pitch::kOct), pitch::pitchFrequencyTable[7199]);
    EXPECT_EQ(pitch::limitFrequency(nan, pitch::kOct), pitch::pitchFrequencyTable[0]);
}

TEST_F(PitchTables, LimitFrequency) {
    EXPECT_EQ(pitch::limitFrequency(0.5f, pitch::kOct), pitch::pitchFrequencyTable[4200]);
    EXPECT_NEAR(pitch::pitchFrequencyTable[4200], 440.0, 1e-3);
    EXPECT_DOUBLE_EQ(pitch::limitFrequency(0.3f, pitch::kKhz), 10000.0 * 0.3f);
    EXPECT_DOUBLE_EQ(pitch::limitFrequency(44.0f, pitch::kHz), 440.0);
    for (int i = 0; i < pitch::kPitchFrequencyEntries; i += 37)
        ASSERT_NEAR(pitch::pitchFrequencyTable[i] / (13.75 * std::pow(2.0, (i - 3600) / 120.0)), 1.0, 1e-6);
}

}  // namespace
