// The render loops through the host, against the reference model: every wave mode in every
// pitch class with a static and a streaming modulation input, and the sync wrappers.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <limits>
#include <string>

#include "tests/audio_osc_a/osc_reference.h"
#include "tests/audio_osc_a/osc_rig.h"

namespace {

using osc_ref::OscSetup;
using zrtest::Rig;

constexpr float kRate = 48000.0f;

// Pitch inputs of each class: a slow sweep round 440 Hz ("Oct"), round 440 Hz in "Khz".
float octSweep(int64_t c) { return 0.5f + 0.08f * std::sin(0.003f * static_cast<float>(c)); }
float khzSweep(int64_t c) { return 0.044f + 0.03f * std::sin(0.002f * static_cast<float>(c)); }
float modWobble(int64_t c) { return 0.3f * std::sin(0.011f * static_cast<float>(c)) + 0.4f; }

struct ModeCase {
    int waveMode;
    // 0 Block (static pitch), 1 Linear, 2 Octave, 3 Block with a streaming "Oct" pitch,
    // 4 Block with a streaming "Khz" pitch
    int pitchClass;
    bool modStreams;
};

std::string caseName(const ::testing::TestParamInfo<ModeCase>& info) {
    static const char* modes[] = {"Single", "Sum", "Difference", "Mix", "WidthSum",
                                  "WidthDifference", "Ring", "RingPlusA", "PhaseDistort",
                                  "PhaseDistExt"};
    static const char* classes[] = {"BlockStatic", "Linear", "Octave", "BlockStreaming",
                                    "BlockStreamingKhz"};
    return std::string(modes[info.param.waveMode]) + classes[info.param.pitchClass] +
           (info.param.modStreams ? "ModStream" : "ModStatic");
}

OscSetup setupFor(const ModeCase& m) {
    OscSetup k;
    k.waveMode = m.waveMode;
    k.waveformA = 1;  // Saw
    k.waveformB = 6;  // Triangle
    k.harmonicsA = 200;
    k.harmonicsB = 30;
    k.limitHz = 12000.0f;
    const bool khz = m.pitchClass == 1 || m.pitchClass == 4;
    k.pitchMode = khz ? 1 : 0;
    k.pitch = khz ? khzSweep : octSweep;
    k.pitchStreams = m.pitchClass != 0;
    k.highAccuracy = m.pitchClass < 3;
    k.modStreams = m.modStreams;
    k.block = m.modStreams ? 37 : 64;  // odd calls take the one-sample tail too
    k.mod = m.modStreams ? modWobble : [](int64_t) { return 0.35f; };
    return k;
}

class WaveModes : public ::testing::TestWithParam<ModeCase> {};

// The model makes the same double operations in the same order, so the match is exact.
TEST_P(WaveModes, MatchTheReference) {
    const OscSetup k = setupFor(GetParam());
    Rig rig("audio_osc_a", kRate, k.block);
    osc_ref::apply(rig, k);
    const auto out = rig.render(3000);
    const auto expected = osc_ref::render(rig.host, k, 3000);
    for (size_t c = 0; c < out.size(); ++c) ASSERT_EQ(out[c], expected[c]) << "sample " << c;
    float peak = 0;
    for (float v : out) peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.05f);  // not trivially silent
}

std::vector<ModeCase> allModeCases() {
    std::vector<ModeCase> v;
    for (int mode = 0; mode <= 9; ++mode)
        for (int cls = 0; cls < 5; ++cls)
            for (bool mod : {false, true}) v.push_back({mode, cls, mod});
    return v;
}
INSTANTIATE_TEST_SUITE_P(AllLoops, WaveModes, ::testing::ValuesIn(allModeCases()), caseName);

// --- sync ---

struct SyncCase {
    const char* what;
    int syncKind;   // 0 Reset ("Low"), 1 Octave, 2 Linear
    std::vector<float> sync;  // from clock 0, then zeros
};

class SyncWrappers : public ::testing::TestWithParam<SyncCase> {};

TEST_P(SyncWrappers, MatchTheReference) {
    const SyncCase& sc = GetParam();
    for (int mode : {0, 4, 8})
        for (bool highPitchAccuracy : {true, false}) {  // per-sample or "Block" loops
            OscSetup k;
            k.highAccuracy = highPitchAccuracy;
            k.waveMode = mode;
            k.waveformA = 5;  // Square
            k.waveformB = 1;
            k.syncHigh = sc.syncKind != 0;
            k.pitchMode = sc.syncKind == 2 ? 2 : 0;
            k.pitch = sc.syncKind == 2 ? [](int64_t c) { return 70.0f + 0.01f * static_cast<float>(c); }
                                       : octSweep;
            k.pitchStreams = true;
            const std::vector<float> s = sc.sync;
            k.sync = [s](int64_t c) { return c < static_cast<int64_t>(s.size()) ? s[static_cast<size_t>(c)] : 0.0f; };
            k.syncStreams = true;
            k.mod = [](int64_t) { return 0.2f; };
            Rig rig("audio_osc_a", kRate, k.block);
            osc_ref::apply(rig, k);
            const auto out = rig.render(static_cast<int64_t>(s.size()) + 64);
            const auto expected = osc_ref::render(rig.host, k, static_cast<int64_t>(out.size()));
            for (size_t c = 0; c < out.size(); ++c)
                ASSERT_EQ(out[c], expected[c]) << sc.what << ", mode " << mode << ", sample " << c;
        }
}

std::vector<float> syncPattern(std::initializer_list<std::pair<int, float>> changes, int n) {
    std::vector<float> v(static_cast<size_t>(n), -1.0f);
    for (auto [from, value] : changes)
        for (int c = from; c < n; ++c) v[static_cast<size_t>(c)] = value;
    return v;
}

INSTANTIATE_TEST_SUITE_P(
    Edges, SyncWrappers,
    ::testing::Values(
        SyncCase{"reset, edge on the first sample of a call", 0, syncPattern({{63, -1}, {64, 1}, {100, -1}}, 192)},
        SyncCase{"reset, two edges in one call", 0, syncPattern({{70, 0.5f}, {80, -0.2f}, {90, 0.3f}, {95, 0}}, 192)},
        SyncCase{"octave, sub-sample phase", 1, syncPattern({{10, -0.5f}, {11, 0.5f}, {30, -0.25f}, {40, 0.75f}}, 192)},
        SyncCase{"octave, edge across calls", 1, syncPattern({{63, -0.3f}, {64, 0.9f}, {128, -1}, {129, 2}}, 256)},
        SyncCase{"linear, sub-sample phase", 2, syncPattern({{5, -1}, {6, 0.25f}, {70, -0.1f}, {71, 0.1f}}, 192)},
        SyncCase{"high sync, sync above zero from open", 1, syncPattern({{0, 0.5f}}, 128)}));

// Hand-computed edges, apart from the model: a square wave keeps its sign for half a cycle,
// so the first sample after an edge reads the table at the reset phase itself.
TEST(SyncEdges, ResetPhaseIsHalfTheIncrementAtAMidpointCrossing) {
    Rig rig("audio_osc_a", kRate, 64);
    rig.list("Active", 1);
    std::vector<float> s(128, -0.5f);
    for (int c = 40; c < 128; ++c) s[static_cast<size_t>(c)] = 0.5f;
    rig.samples("Sync", s);  // after the samples, zeros: no further edge
    const auto out = rig.render(128);
    // Sine, 440 Hz: phase at sample 40 = 0.5 * (440/48000), rounded to a float.
    const double inc = 440.0 / 48000.0;
    const auto phase = static_cast<double>(static_cast<float>(0.5 * inc));
    EXPECT_NEAR(out[40], 0.5 * std::sin(2 * M_PI * phase), 1e-5);
    EXPECT_NEAR(out[41], 0.5 * std::sin(2 * M_PI * (phase + inc)), 1e-5);
    // Before the edge the sine ran from 0 at open.
    EXPECT_NEAR(out[39], 0.5 * std::sin(2 * M_PI * 39 * inc), 1e-4);
}

TEST(SyncEdges, LowAccuracyRestartsAtZero) {
    Rig rig("audio_osc_a", kRate, 64);
    rig.list("Active", 1);
    rig.list("Sync Accuracy", 0);
    rig.samples("Sync", syncPattern({{0, -1}, {64, 1}, {70, -1}, {75, 1}}, 128));
    const auto out = rig.render(128);
    EXPECT_EQ(out[64], 0.0f);  // first sample of a call
    EXPECT_EQ(out[75], 0.0f);
    EXPECT_NEAR(out[76], 0.5 * std::sin(2 * M_PI * 440.0 / 48000.0), 1e-5);
}

// --- what users hear ---

// The magnitude of the harmonic k of f0 over a whole number of cycles.
double harmonicMagnitude(const std::vector<float>& v, double f0, int k, double rate) {
    double re = 0, im = 0;
    for (size_t n = 0; n < v.size(); ++n) {
        const double w = 2 * M_PI * k * f0 * static_cast<double>(n) / rate;
        re += v[n] * std::cos(w);
        im += v[n] * std::sin(w);
    }
    return 2.0 * std::hypot(re, im) / static_cast<double>(v.size());
}

// The default patch with "Saw": a band-limited 440 Hz saw, harmonics 1..45 at 20 kHz.
TEST(Audible, SawAt440HasFortyFiveHarmonics) {
    Rig rig("audio_osc_a", kRate, 64);
    rig.list("Active", 1);
    rig.list("Waveform A", 1);
    const auto out = rig.render(48000);  // one second: 440 whole cycles
    double s = 0;
    for (int k = 1; k <= 256; ++k) s += 1.0 / (static_cast<double>(k) * k);
    for (int k = 1; k <= 45; ++k) {
        // Saw amplitude 1/(k S) of a 0.5 sine; linear interpolation of the 512-point table
        // lowers harmonic k by its sinc^2 response, under 4% at k = 45.
        const double expected = 0.5 / (k * s);
        EXPECT_NEAR(harmonicMagnitude(out, 440.0, k, kRate), expected, 0.04 * expected) << k;
    }
    for (int k = 46; k <= 54; ++k)
        EXPECT_LT(harmonicMagnitude(out, 440.0, k, kRate), 1e-4) << "harmonic " << k;
}

TEST(Audible, DefaultSineAt440OfAmplitudeHalf) {
    Rig rig("audio_osc_a", kRate, 64);
    rig.list("Active", 1);
    const auto out = rig.render(4800);
    // Phase from 0; the 512-point linear interpolation is good to 0.5 (pi/512)^2 / 2.
    const double interpolation = 0.5 * std::pow(M_PI / 512, 2) / 2 + 1e-6;
    for (size_t n = 0; n < out.size(); ++n)
        ASSERT_NEAR(out[n], 0.5 * std::sin(2 * M_PI * 440.0 * static_cast<double>(n) / kRate),
                    interpolation + 1e-5)
            << n;
    EXPECT_EQ(out[0], 0.0f);
}

// The row the limit picks: rendered "Saw" equals the lookup of that row at 440 Hz.
struct LimitCase {
    const char* what;
    bool limitOn;
    float limitHz;
    int harmonics;
    int expectedRowHarmonics;
    int pitchMode = 0;
    float pitch = 0.5f;
};
class HarmonicLimit : public ::testing::TestWithParam<LimitCase> {};
TEST_P(HarmonicLimit, PicksTheRow) {
    const LimitCase& lc = GetParam();
    Rig rig("audio_osc_a", kRate, 64);
    rig.list("Active", 1);
    rig.list("Waveform A", 1);
    rig.list("Limit Freq?", lc.limitOn ? 1 : 0);
    rig.value("Freq Limit (Hz)", lc.limitHz / 10.0f);
    rig.list("Harmonics A", lc.harmonics - 1);
    rig.list("Pitch Mode", lc.pitchMode);
    rig.value("Pitch", lc.pitch);
    const auto out = rig.render(256);
    const float* row = osc_ref::harmonicTable(rig.host, 1) + 516 * (lc.expectedRowHarmonics - 1);
    const pitch::RateTables& tables = pitch::tablesFor(kRate);
    const double inc = lc.pitchMode == 0 ? pitch::octaveIncrement(tables, lc.pitch, pitch::Rounding::Nearest)
                                         : lc.pitch * static_cast<double>(tables.kiloHertzFactor);
    double phi = 0;
    for (size_t n = 0; n < out.size(); ++n) {
        if (n % 64 == 0) phi -= std::floor(phi);
        ASSERT_EQ(out[n], static_cast<float>(osc_ref::lookup(row, phi))) << lc.what << " " << n;
        phi += inc;
    }
}
INSTANTIATE_TEST_SUITE_P(
    Rows, HarmonicLimit,
    ::testing::Values(LimitCase{"20 kHz at 440 Hz: q = 45", true, 20000, 256, 45},
                      LimitCase{"limit off: row 255", false, 20000, 256, 256},
                      LimitCase{"fewer harmonics chosen than the limit", true, 20000, 10, 10},
                      LimitCase{"panel 0.5 gives 1 Hz: one harmonic", true, 0.5f, 256, 1},
                      LimitCase{"limit below the pitch: one harmonic", true, 300, 256, 1},
                      LimitCase{"index 0 is one harmonic", false, 20000, 1, 1},
                      // "Khz": -440 Hz gives q = -45, so all harmonics; -30 kHz gives q = 0.
                      LimitCase{"negative pitch under the limit", true, 20000, 256, 256, 1, -0.044f},
                      LimitCase{"negative pitch over the limit", true, 20000, 256, 1, 1, -3.0f},
                      LimitCase{"4400 Hz in Khz: q = 4", true, 20000, 256, 4, 1, 0.44f}));

// --- edges of the arithmetic ---

TEST(Arithmetic, DualDifferenceOfEqualSlotsIsSilent) {
    for (int mode : {2, 5}) {
        Rig rig("audio_osc_a", kRate, 64);
        rig.list("Active", 1);
        rig.list("Wave Mode", mode);
        rig.list("Waveform A", 7);
        rig.list("Waveform B", 7);
        if (mode == 2) rig.stream("Phase/Mix/Width/Depth +/-10", modWobble);
        const auto out = rig.render(500);
        for (float v : out) ASSERT_EQ(v, 0.0f) << mode;
    }
}

// The input is the phase; every phase whose table position fits the 32-bit floor (up to 2^22
// cycles either way) folds exactly onto its point of the cycle.
TEST(Arithmetic, PhaseDistExtReadsTheInputAsPhase) {
    Rig rig("audio_osc_a", kRate, 64);
    rig.list("Active", 1);
    rig.list("Wave Mode", 9);
    const std::vector<std::pair<float, float>> cases = {
        {0.25f, 0.5f},       {1.25f, 0.5f},         {-0.75f, 0.5f},       {0.0f, 0.0f},
        {2097152.25f, 0.5f}, {3000000.25f, 0.5f},   {4194303.25f, 0.5f},  {-3000000.75f, 0.5f},
        {-4194304.0f, 0.0f}, {-4194303.75f, 0.5f},  {2097152.75f, -0.5f}};
    std::vector<float> in;
    for (auto [x, expected] : cases) in.push_back(x);
    rig.samples("Phase/Mix/Width/Depth +/-10", in);
    const auto out = rig.render(static_cast<int64_t>(cases.size()));
    for (size_t k = 0; k < cases.size(); ++k) EXPECT_EQ(out[k], cases[k].second) << "phase " << cases[k].first;
}

// A phase offset of millions of cycles is a whole number of cycles plus its fraction: the
// render folds it exactly as the reference does, in the single and the paired lookups.
TEST(Arithmetic, HugePhaseOffsetsFoldExactly) {
    for (float x : {3000000.25f, -3000000.75f, 2097152.5f, 4194302.0f, -4194303.0f})
        for (bool streams : {false, true}) {
            OscSetup k;
            k.waveMode = 0;
            k.waveformA = 1;  // Saw
            k.mod = [x](int64_t c) { return c % 2 ? x : x + 0.25f; };
            k.modStreams = streams;
            Rig rig("audio_osc_a", kRate, k.block);
            osc_ref::apply(rig, k);
            const auto out = rig.render(256);
            const auto expected = osc_ref::render(rig.host, k, 256);
            for (size_t c = 0; c < out.size(); ++c) ASSERT_EQ(out[c], expected[c]) << x << " sample " << c;
        }
}

TEST(Arithmetic, ZeroHertzHoldsThePhaseAndTakesAllHarmonics) {
    Rig rig("audio_osc_a", kRate, 64);
    rig.list("Active", 1);
    rig.list("Pitch Mode", 2);
    rig.list("Waveform A", 1);
    rig.list("Wave Mode", 0);
    rig.value("Phase/Mix/Width/Depth +/-10", 0.3f);
    rig.value("Pitch", 0.0f);
    const auto out = rig.render(200);
    const float* row255 = osc_ref::harmonicTable(rig.host, 1) + 516 * 255;
    for (float v : out) ASSERT_EQ(v, static_cast<float>(osc_ref::lookup(row255, 0.3f)));
}

TEST(Arithmetic, NegativeLinearPitchRunsBackwards) {
    Rig rig("audio_osc_a", kRate, 64);
    rig.list("Active", 1);
    rig.list("Pitch Mode", 1);  // Khz: -0.044 is -440 Hz
    rig.value("Pitch", -0.044f);
    const auto out = rig.render(256);
    const double inc = -0.044 * 10000.0 / 48000.0;
    for (size_t n = 1; n < out.size(); ++n)
        ASSERT_NEAR(out[n], 0.5 * std::sin(2 * M_PI * inc * static_cast<double>(n)), 2e-5) << n;
}

// Pitches far outside the tables, NaN and infinite inputs: nothing outside a table is read
// (the sanitizer build checks that) and every output is finite; a NaN phase does not stick.
TEST(Arithmetic, NonFiniteAndHugeInputsStaySafe) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> wild = {nan, inf, -inf, 1e30f, -1e30f, 4.0f, -4.0f, 0.5f};
    for (int mode : {0, 3, 8, 9})
        for (int pitchMode : {0, 1, 2})
            for (int syncAccuracy : {0, 1}) {
                Rig rig("audio_osc_a", kRate, 16);
                rig.list("Active", 1);
                rig.list("Wave Mode", mode);
                rig.list("Waveform A", 2);
                rig.list("Waveform B", 9);
                rig.list("Pitch Mode", pitchMode);
                rig.list("Sync Accuracy", syncAccuracy);
                auto pick = [wild](int64_t c, int64_t step) { return wild[static_cast<size_t>((c / step) % 8)]; };
                rig.stream("Pitch", [pick](int64_t c) { return pick(c, 5); });
                // "Dual Mix" scales by x itself: an infinite x gives an infinite sample, as
                // the arithmetic says; it gets the finite wild values only.
                const bool finiteOnly = mode == 3;
                rig.stream("Phase/Mix/Width/Depth +/-10", [pick, finiteOnly](int64_t c) {
                    return finiteOnly ? pick(c * 4 + 3, 1) : pick(c, 3);
                });
                rig.stream("Sync", [pick](int64_t c) { return pick(c + 1, 2); });
                const auto out = rig.render(400);
                for (float v : out) ASSERT_TRUE(std::isfinite(v)) << mode << " " << pitchMode;
            }
    // After wild inputs the oscillator plays normally again.
    Rig rig("audio_osc_a", kRate, 64);
    rig.list("Active", 1);
    rig.plan("Pitch", {{0, host::Signal::constant(std::numeric_limits<float>::infinity())},
                       {64, host::Signal::constant(0.5f)}});
    rig.list("Pitch Mode", 2);
    const auto out = rig.render(256);
    for (size_t n = 64; n < 256; ++n) ASSERT_TRUE(std::isfinite(out[n]));
}

}  // namespace
