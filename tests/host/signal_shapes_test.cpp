// The host's test signals: the sine against the maths library, the square's edges, and the
// stretch-at-once form against the sample-at-a-time form of every shape.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "host/signal_shapes.h"

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;

// The phase word's cycles, as the maths library would take them.
double cyclesOf(uint64_t phase) { return std::ldexp(static_cast<double>(phase >> 11), -53); }

TEST(SignalShapes, SineOfPhaseMatchesTheMathsLibrary) {
    // Every quadrant's edges, their neighbours, and a spread of phases between.
    std::vector<uint64_t> phases;
    for (uint64_t q = 0; q < 4; ++q)
        for (int64_t d : {-2, -1, 0, 1, 2}) phases.push_back((q << 62) + static_cast<uint64_t>(d));
    for (uint64_t k = 0; k < 200000; ++k) phases.push_back(k * 0x9E3779B97F4A7C15ull);
    double worst = 0.0;
    for (uint64_t p : phases) worst = std::max(worst, std::fabs(host::sineOfPhase(p) - std::sin(kTwoPi * cyclesOf(p))));
    EXPECT_LT(worst, 1e-14);
    // The peaks and zeros are exact; the peak never overshoots.
    EXPECT_EQ(host::sineOfPhase(0), 0.0);
    EXPECT_LE(host::sineOfPhase(uint64_t{1} << 62), 1.0);
    EXPECT_GT(host::sineOfPhase(uint64_t{1} << 62), 1.0 - 1e-15);
    EXPECT_GE(host::sineOfPhase(uint64_t{3} << 62), -1.0);
    EXPECT_EQ(host::sineOfPhase(uint64_t{1} << 63), 0.0);
}

TEST(SignalShapes, SineKeepsItsPhaseForHours) {
    // 480 Hz at 48 kHz: a cycle every 100 samples, so one hour in the sine is at 0 again, and
    // a quarter cycle (25 samples) later at its peak.
    const host::Signal s = host::sineSignal(480, 1.0, 0.0, 48000);
    const int64_t hour = 48000LL * 3600;
    EXPECT_NEAR(s.stream(hour), 0.0f, 1e-6);
    EXPECT_NEAR(s.stream(hour + 25), 1.0f, 1e-6);
    // Amplitude and offset, and a negative frequency runs the sine backwards.
    const host::Signal scaled = host::sineSignal(440, 0.25, 0.5, 48000);
    const host::Signal backwards = host::sineSignal(-440, 1.0, 0.0, 48000);
    for (int64_t c : {int64_t{7}, int64_t{123}, hour + 5}) {
        const double expected = std::sin(kTwoPi * 440.0 * static_cast<double>(c % 1200) / 48000.0);
        EXPECT_NEAR(scaled.stream(c), 0.25 * expected + 0.5, 1e-7) << c;
        EXPECT_NEAR(backwards.stream(c), -expected, 1e-7) << c;
    }
}

TEST(SignalShapes, SquareIsHighForTheFirstHalfOfEachCycle) {
    // 1 kHz at 48 kHz: 24 samples high, 24 low, from clock 0, for as long as it plays; and a
    // negative frequency starts its cycle low.
    const host::Signal s = host::squareSignal(1000, -0.5, 0.75, 48000);
    const host::Signal backwards = host::squareSignal(-1000, -0.5, 0.75, 48000);
    for (int64_t base : {int64_t{0}, int64_t{48} * 100000000}) {
        for (int64_t c = 0; c < 96; ++c) {
            ASSERT_EQ(s.stream(base + c), c % 48 < 24 ? 0.75f : -0.5f) << base + c;
            ASSERT_EQ(backwards.stream(base + c), c % 48 == 0 || c % 48 > 24 ? 0.75f : -0.5f) << base + c;
        }
    }
}

TEST(SignalShapes, RampRunsFromFirstToLastClock) {
    const host::Signal s = host::rampSignal(-1.0, 3.0, 5);
    const std::vector<float> expected = {-1.0f, 0.0f, 1.0f, 2.0f, 3.0f};
    for (int64_t c = 0; c < 5; ++c) EXPECT_EQ(s.stream(c), expected[static_cast<size_t>(c)]);
}

TEST(SignalShapes, NoiseStaysInRangeAndDependsOnTheSeed) {
    const host::Signal a = host::noiseSignal(0.5, 1), b = host::noiseSignal(0.5, 2);
    double lo = 1, hi = -1, sum = 0;
    int same = 0;
    for (int64_t c = 0; c < 100000; ++c) {
        const float v = a.stream(c);
        lo = std::min<double>(lo, v);
        hi = std::max<double>(hi, v);
        sum += v;
        same += v == b.stream(c);
    }
    EXPECT_GE(lo, -0.5);
    EXPECT_LT(hi, 0.5);
    EXPECT_LT(lo, -0.49);
    EXPECT_GT(hi, 0.49);
    EXPECT_NEAR(sum / 100000, 0.0, 0.01);
    EXPECT_LT(same, 10);
}

// The host fills an input's stretches through fill; anything else asks sample by sample. Both
// must give the same samples wherever a stretch starts and however long it is.
TEST(SignalShapes, StretchesEqualSampleBySample) {
    const std::vector<host::Signal> shapes = {
        host::sineSignal(441, 0.8, 0.1, 44100), host::sineSignal(19999.5, 1.0, 0.0, 48000),
        host::squareSignal(110, -1.0, 1.0, 48000), host::squareSignal(-3.3, 0.0, 1.0, 96000),
        host::rampSignal(-1.2, 1.2, 100000), host::noiseSignal(0.2, 7)};
    for (size_t k = 0; k < shapes.size(); ++k) {
        const host::Signal& s = shapes[k];
        ASSERT_TRUE(s.fill) << k;
        for (int64_t first : {int64_t{0}, int64_t{1}, int64_t{63}, int64_t{99999}, int64_t{1} << 40}) {
            std::vector<float> block(257);
            s.fill(first, block.data(), static_cast<int32_t>(block.size()));
            for (size_t i = 0; i < block.size(); ++i)
                ASSERT_EQ(block[i], s.stream(first + static_cast<int64_t>(i))) << k << " at " << first + i;
        }
    }
}

}  // namespace
