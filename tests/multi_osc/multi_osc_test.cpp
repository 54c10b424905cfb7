// The multi-oscillators' audio through the host, against computations from the tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "host/table_provider.h"
#include "pitch/pitch_tables.h"
#include "tests/multi_osc/reference.h"
#include "tests/support/module_test.h"

namespace {

using zrtest::Rig;
constexpr int kSaw = 1, kPulseSaw = 11, kNoise = 255;

class MultiOsc : public ::testing::Test {
protected:
    static const float* table(Rig& rig, int waveform) { return rig.host.tableProvider().table(waveform); }
    static std::string n(const char* base, int wave) { return std::string(base) + " " + std::to_string(wave); }
};

// The finished-module check: four sine partials at the set levels, and silence unlinked.
TEST_F(MultiOsc, FourPartialsAtTheirLevels) {
    Rig rig("multi_osc4", ref::kRate, 64);
    rig.list("Active", 1);
    rig.list("# Active Waves", 4);
    rig.panel("Level 2", 5);
    rig.panel("Level 3", 3);
    rig.panel("Level 4", 2);
    const auto out = rig.render(48000);

    const float levels[4] = {1.0f, 0.5f, 0.3f, 0.2f};
    for (int k = 1; k <= 4; ++k)  // the sine table's amplitude is 0.5
        EXPECT_NEAR(ref::amplitudeAt(out, 440.0 * k), 0.5 * levels[k - 1], 1e-4) << k;
    EXPECT_LT(ref::amplitudeAt(out, 660.0), 1e-4);

    // Sample by sample: wave 1 written, the others added, each rounded where stored.
    const double root = ref::octaveIncrement(0.5f);
    std::vector<std::vector<double>> w;
    for (int k = 1; k <= 4; ++k)
        w.push_back(ref::blockRatePlain(table(rig, 0), root, 0.1f * k, 0.0f, levels[k - 1], 48000));
    for (int i = 0; i < 48000; ++i) {
        float s = static_cast<float>(w[0][i]);
        for (int k = 1; k < 4; ++k) s = static_cast<float>(s + w[k][i]);
        ASSERT_EQ(out[i], s) << i;
    }
}

TEST_F(MultiOsc, UnlinkedInstanceDoesNothing) {
    for (const char* lib : {"multi_osc4", "multi_osc_out8"}) {
        Rig rig(lib, ref::kRate, 64, host::LinkMode::Unwired);
        rig.list("Active", 1);
        rig.list("# Active Waves", 4);
        rig.panel("Level 2", 5);
        auto outs = rig.renderAll(4800);
        for (auto& o : outs) EXPECT_TRUE(std::all_of(o.begin(), o.end(), [](float v) { return v == 0; }));
        EXPECT_TRUE(rig.events().empty()) << lib;  // no status, no process function, no sleep
    }
}

TEST_F(MultiOsc, LinkWithoutDirectoryRendersSilence) {
    Rig rig("multi_osc4");
    rig.module.setLink(rig.pin("ZR_Osc_Link"), 0, true);  // wired at open, carrying nothing
    rig.list("Active", 1);
    auto out = rig.render(640);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float v) { return v == 0; }));
}

TEST_F(MultiOsc, Wave1Is440HzAndWave2FollowsItsTuning) {
    Rig rig("multi_osc_out8", ref::kRate, 64);
    rig.list("Active", 1);
    rig.list("# Active Waves", 2);
    rig.panel("Level 2", 10);
    auto outs = rig.renderAll(4800);
    for (int i = 0; i < 4800; ++i) {
        const double t = i / 48000.0;
        ASSERT_NEAR(outs[0][i], 0.5 * std::sin(2 * M_PI * 440 * t), 5e-5) << i;
        ASSERT_NEAR(outs[1][i], 0.5 * std::sin(2 * M_PI * 880 * t), 5e-5) << i;
    }
    // The phase word advances by about 2^32 440 / 48000 per sample.
    EXPECT_NEAR(static_cast<double>(ref::word(10.0 * ref::octaveIncrement(0.5f) * 0.1f)),
                4294967296.0 * 440 / 48000, 4294967296.0 * 440 / 48000 * 1e-6);
}

// Row choice: which row of the saw table wave `wave` reads.
struct RowCase {
    const char* what;
    int wave;
    int system;       // 0 OFF, 1 A, 2 B
    float root, refB; // sample values
    float tuning;
    double limitPanel;
    int harmonicsList;
    int remove;
    int expectedRow;  // -1: removed (silent)
};

class RowChoice : public MultiOsc, public ::testing::WithParamInterface<RowCase> {};

TEST_P(RowChoice, ReadsTheExpectedRow) {
    const RowCase& c = GetParam();
    Rig rig("multi_osc_out8", ref::kRate, 64);
    rig.list("Active", 1);
    rig.list("# Active Waves", c.wave);
    rig.list("Limit Freq System", c.system);
    rig.value("Root Pitch", c.root);
    rig.value("Pitch Ref (System B)", c.refB);
    rig.list(n("Waveform", c.wave), kSaw);
    rig.value(n("Tuning", c.wave), c.tuning);
    rig.panel(n("Level", c.wave), 10);
    rig.panel("Freq Limit (Hz)", c.limitPanel);
    rig.list(n("Harmonics", c.wave), c.harmonicsList);
    rig.list("Remove Root>Limit? Wave2+", c.remove);
    const auto out = rig.render(256, n("Wave Out", c.wave));
    std::vector<double> expected(256, 0.0);
    if (c.expectedRow >= 0)
        expected = ref::blockRatePlain(table(rig, kSaw) + 516 * c.expectedRow, ref::octaveIncrement(c.root),
                                       c.tuning, 0.0f, 1.0f, 256);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(out[i], static_cast<float>(expected[i])) << c.what << " at " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RowChoice,
    ::testing::Values(
        // 20000 / 440 = 45.45: 45 harmonics, row 44.
        RowCase{"A, 440 Hz, ratio 1", 1, 1, 0.5f, 0.5f, 0.1f, 20000, 255, 0, 44},
        RowCase{"OFF takes the Harmonics setting", 1, 0, 0.5f, 0.5f, 0.1f, 20000, 99, 0, 99},
        RowCase{"Harmonics entry 1 gives row 0", 1, 1, 0.5f, 0.5f, 0.1f, 20000, 0, 0, 0},
        RowCase{"the setting caps the limit's count", 1, 1, 0.5f, 0.5f, 0.1f, 20000, 9, 0, 9},
        // Ratio 50 (22 kHz) lies above the limit: row 0, or silent with the remove flag.
        RowCase{"wave 2 above the limit reads row 0", 2, 1, 0.5f, 0.5f, 5.0f, 20000, 255, 0, 0},
        RowCase{"wave 2 above the limit, removed", 2, 1, 0.5f, 0.5f, 5.0f, 20000, 255, 1, -1},
        RowCase{"wave 1 is never removed", 1, 1, 0.5f, 0.5f, 5.0f, 20000, 255, 1, 0},
        // System B takes its reference from the other pin: 110 Hz there gives 181 harmonics.
        RowCase{"B, reference 110 Hz", 1, 2, 0.5f, 0.3f, 0.1f, 20000, 255, 0, 180},
        RowCase{"a tuning of 0 gives the full count", 2, 1, 0.5f, 0.5f, 0.0f, 20000, 200, 0, 200},
        RowCase{"a limit of 0 gives 1.0 Hz: row 0", 1, 1, 0.5f, 0.5f, 0.1f, 0, 255, 0, 0},
        RowCase{"a limit of 0 removes wave 2", 2, 1, 0.5f, 0.5f, 0.2f, 0, 255, 1, -1}));

TEST_F(MultiOsc, NegativeTuningRunsBackwardsWithTheFullCount) {
    Rig rig("multi_osc_out8", ref::kRate, 64);
    rig.list("Active", 1);
    rig.list("Waveform 1", kSaw);
    rig.value("Tuning 1", -0.1f);
    const auto out = rig.render(256);
    const auto e = ref::blockRatePlain(table(rig, kSaw) + 516 * 255, ref::octaveIncrement(0.5f), -0.1f, 0.0f, 1.0f, 256);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(out[i], static_cast<float>(e[i])) << i;
}

TEST_F(MultiOsc, PulseWidthZeroIsSilentAndASawPulseHasItsDutyCycle) {
    for (float pw : {0.0f, 0.25f, 0.6f}) {
        Rig rig("multi_osc4", ref::kRate, 64);
        rig.list("Active", 1);
        rig.list("Waveform 1", kPulseSaw);
        rig.list("Limit Freq System", 0);  // all 256 harmonics: a sharp rectangle
        rig.value("Root Pitch", 0.2f);     // 55 Hz, 872.7 samples per cycle
        rig.value("Phase/PW 1", pw);
        const auto out = rig.render(48000);
        const auto e = ref::blockRatePulse(table(rig, kPulseSaw) + 516 * 255, ref::octaveIncrement(0.2f), 0.1f,
                                           pw, 1.0f, 48000);
        for (int i = 0; i < 48000; ++i) ASSERT_EQ(out[i], static_cast<float>(e[i])) << pw << " at " << i;
        if (pw == 0.0f) {
            EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float v) { return v == 0; }));
            continue;
        }
        // The rising saw minus itself a width earlier is low for the fraction pw of a cycle.
        double mean = 0;
        for (float v : out) mean += v;
        mean /= out.size();
        const double low = std::count_if(out.begin(), out.end(), [&](float v) { return v < mean; });
        EXPECT_NEAR(low / out.size(), pw, 0.01) << pw;
    }
}

TEST_F(MultiOsc, StaticPhaseShiftsTheWaveWithoutMovingItsPhase) {
    // A quarter-cycle offset on wave 2 and none on wave 1 at the same ratio: wave 2 is wave 1
    // a quarter cycle on, in every block.
    Rig rig("multi_osc_out8", ref::kRate, 64);
    rig.list("Active", 1);
    rig.list("# Active Waves", 2);
    rig.list("Waveform 1", kSaw);
    rig.list("Waveform 2", kSaw);
    rig.value("Tuning 2", 0.1f);
    rig.panel("Level 2", 10);
    rig.value("Phase/PW 2", 0.25f);
    auto outs = rig.renderAll(1024);
    const auto e = ref::blockRatePlain(table(rig, kSaw) + 516 * 44, ref::octaveIncrement(0.5f), 0.1f, 0.25f, 1.0f, 1024);
    for (int i = 0; i < 1024; ++i) ASSERT_NEAR(outs[1][i], e[i], 1e-6) << i;
}

TEST_F(MultiOsc, TwoCallsOf32EqualOneOf64) {
    // Static inputs, no drift, at block rate; and a streaming root in the per-sample path.
    for (bool streamingRoot : {false, true}) {
        std::vector<float> out[2];
        for (int b = 0; b < 2; ++b) {
            Rig rig("multi_osc4", ref::kRate, b == 0 ? 64 : 32);
            rig.list("Active", 1);
            rig.list("# Active Waves", 3);
            rig.list("Waveform 2", kSaw);
            rig.list("Waveform 3", kPulseSaw);
            rig.panel("Level 2", 4);
            rig.panel("Level 3", 4);
            rig.value("Phase/PW 3", 0.3f);
            // The row follows the root's first sample per call: with a streaming root the
            // limit would choose per call, so it is off here.
            rig.list("Limit Freq System", 0);
            if (streamingRoot) rig.stream("Root Pitch", [](int64_t c) { return 0.45f + 1e-5f * (c % 640); });
            out[b] = rig.render(640);
        }
        // Block rate keeps its phases as words: exact. The per-sample float phase is wrapped
        // at every call's end, which moves its rounding: equal to 1e-6.
        for (int i = 0; i < 640; ++i) {
            if (streamingRoot)
                ASSERT_NEAR(out[0][i], out[1][i], 1e-6) << i;
            else
                ASSERT_EQ(out[0][i], out[1][i]) << i;
        }
    }
}

TEST_F(MultiOsc, PerSamplePitchFollowsEverySample) {
    // A streaming root in "High" accuracy: y advances by incrementBuffer[n] x Tuning[n], with
    // the increment from the floor segment of each sample's pitch, in table units.
    Rig rig("multi_osc4", ref::kRate, 64);
    auto root = [](int64_t c) { return 0.4f + 0.0005f * static_cast<float>(c % 200); };
    rig.list("Active", 1);
    rig.list("Waveform 1", kSaw);
    rig.list("Limit Freq System", 0);
    rig.stream("Root Pitch", root);
    rig.value("Phase/PW 1", 0.125f);
    const auto out = rig.render(640);
    const float* t = table(rig, kSaw) + 516 * 255;
    double phase = 0.0;
    for (int block = 0; block < 10; ++block) {
        double y = 512.0 * (phase + 0.125f);
        for (int n = 0; n < 64; ++n) {
            const int i = block * 64 + n;
            ASSERT_NEAR(out[i], ref::readFloat(t, y), 1e-6) << i;
            const float inc = static_cast<float>(pitch::octaveIncrement<pitch::Rounding::Floor>(ref::pitchTables(), root(i)) *
                                                 static_cast<double>(5120.0f));
            y += static_cast<double>(inc) * 0.1f;
        }
        const double r = y / 512.0 - 0.125f;
        phase = r - std::floor(r);
    }
}

TEST_F(MultiOsc, StreamingPhaseInBlockRateAndPerSampleAll) {
    // A streaming Phase/PW is read every sample in both routines; the block-rate one takes
    // its increment from the first sample, the per-sample one from every sample.
    for (bool perSample : {false, true}) {
        Rig rig("multi_osc4", ref::kRate, 64);
        auto pw = [](int64_t c) { return 0.001f * static_cast<float>(c % 300); };
        rig.list("Active", 1);
        rig.list("Limit Freq System", 0);
        rig.list("Waveform 1", kSaw);
        rig.stream("Phase/PW 1", pw);
        if (perSample) rig.stream("Tuning 1", [](int64_t) { return 0.1f; });
        const auto out = rig.render(320);
        const float* t = table(rig, kSaw) + 516 * 255;
        const double step = perSample
            ? static_cast<double>(static_cast<float>(pitch::octaveIncrement<pitch::Rounding::Floor>(ref::pitchTables(), 0.5f) *
                                                     static_cast<double>(5120.0f))) * 0.1f
            : 512.0 * (10.0 * ref::octaveIncrement(0.5f) * 0.1f);
        double y = 0.0;
        for (int i = 0; i < 320; ++i, y += step)
            ASSERT_NEAR(out[i], ref::readFloat(t, y + 512.0 * pw(i)), 1e-6) << perSample << " at " << i;
    }
}

// Phase offsets of millions of cycles fold exactly onto the cycle, as far as the table
// position fits the 32-bit floor (2^22 cycles either way). Tuning 0 keeps the phase at 0, so
// each sample is the sine at its offset alone.
TEST_F(MultiOsc, HugePhaseOffsetsFoldExactly) {
    const std::vector<float> offsets = {3000000.25f, -3000000.75f, 2097152.25f, 4194303.5f,
                                        -4194304.0f, 0.25f, 2097152.125f, -1048576.375f};
    Rig rig("multi_osc4", ref::kRate, 64);
    rig.list("Active", 1);
    rig.value("Tuning 1", 0.0f);
    rig.samples("Phase/PW 1", offsets);
    const auto out = rig.render(static_cast<int64_t>(offsets.size()));
    for (size_t n = 0; n < offsets.size(); ++n)
        EXPECT_EQ(out[n], static_cast<float>(ref::readFloat(table(rig, 0), 512.0 * offsets[n]))) << offsets[n];
    EXPECT_EQ(out[0], 0.5f);
}

TEST_F(MultiOsc, NoiseDiffersBetweenInstancesAndRepeatsAcrossRenders) {
    auto renderPair = [] {
        host::Host h;
        host::Patch patch(h, ref::kRate, 64);
        std::vector<host::OutputRef> outs;
        for (const char* name : {"a", "b"}) {
            host::Instance& m = patch.add(name, zrtest::deliverable("multi_osc4"));
            m.setInput(m.pinIndex("Active"), host::constantPlan(1));
            m.setInput(m.pinIndex("Waveform 1"), host::constantPlan(kNoise));
            outs.push_back({name, m.outputPins().at(0)});
        }
        // A different tuning and phase on b change nothing: noise ignores both.
        patch.module("b").setInput(patch.module("b").pinIndex("Tuning 1"), host::constantPlan(0.37f));
        return patch.render(4800, outs).channels;
    };
    const auto first = renderPair();
    const auto second = renderPair();
    EXPECT_EQ(first, second);
    EXPECT_NE(first[0], first[1]);
    for (const auto& ch : first) {
        const auto [lo, hi] = std::minmax_element(ch.begin(), ch.end());
        EXPECT_GE(*lo, -0.5f);
        EXPECT_LE(*hi, 0.5f);  // below 0.5 in double, rounded where stored
        EXPECT_LT(*lo, -0.45f);
        EXPECT_GT(*hi, 0.45f);
    }
}

TEST_F(MultiOsc, NoiseLevelAppliesPerSample) {
    // One instance at a time takes the same seed: a unit-level run gives the noise itself,
    // and a run with a per-sample level gives it scaled sample by sample.
    auto run = [](bool modulated) {
        Rig r("multi_osc4");
        r.list("Active", 1);
        r.list("Waveform 1", kNoise);
        if (modulated) r.stream("Level 1", [](int64_t c) { return c % 2 == 0 ? 0.5f : -1.0f; });
        return r.render(256);
    };
    const auto unit = run(false);
    const auto scaled = run(true);
    for (size_t i = 0; i < unit.size(); ++i)
        ASSERT_EQ(scaled[i], unit[i] * (i % 2 == 0 ? 0.5f : -1.0f)) << i;
}

// Zero crossings (rising) of a signal, interpolated; the periods between them.
std::vector<double> periods(const std::vector<float>& x) {
    std::vector<double> crossings, p;
    for (size_t i = 1; i < x.size(); ++i)
        if (x[i - 1] < 0 && x[i] >= 0) crossings.push_back(i - 1 + x[i - 1] / (x[i - 1] - x[i]));
    for (size_t i = 1; i < crossings.size(); ++i) p.push_back(crossings[i] - crossings[i - 1]);
    return p;
}

TEST_F(MultiOsc, DriftStaysWithinOnePointFivePercentAndDepthZeroSnapsBack) {
    Rig rig("multi_osc4", ref::kRate, 64);
    rig.list("Active", 1);
    rig.list("Analogue Drift Rate(s)", 0);  // a new target every 1/100 s
    rig.plan("Analogue Drift Depth", {{0, host::Signal::constant(1.0f)}, {96000, host::Signal::constant(0.0f)}});
    const auto out = rig.render(144000);
    const double undrifted = 48000.0 / 440.0;
    double lo = 1, hi = 1;
    const auto p = periods(out);
    for (size_t k = 0; k < p.size(); ++k) {
        const double ratio = undrifted / p[k];
        if (k < p.size() * 2 / 3 - 2) {
            lo = std::min(lo, ratio);
            hi = std::max(hi, ratio);
        }
    }
    EXPECT_GE(lo, 0.985 - 1e-4);
    EXPECT_LE(hi, 1.015 + 1e-4);
    EXPECT_GT(hi - lo, 0.01);  // it does wander
    // After the depth returned to 0 the pitch is exactly undrifted: every period is the
    // plain one (to the interpolation of the crossings).
    // Each crossing is interpolated linearly (an error of a few thousandths of a sample);
    // over the whole tail the errors cancel.
    const std::vector<float> tail(out.begin() + 97000, out.end());
    const auto q = periods(tail);
    double sum = 0;
    for (double v : q) {
        ASSERT_NEAR(v, undrifted, 5e-3);
        sum += v;
    }
    EXPECT_NEAR(sum / q.size(), undrifted, 2e-4);
}

TEST_F(MultiOsc, DriftWithABlockLargerThanHalfTheRateJumpsWithoutNaN) {
    // Rate 100 Hz, block 64: half a second is 50 samples, so driftBlocks is 0 at open.
    Rig rig("multi_osc4", 100.0f, 64);
    rig.list("Active", 1);
    rig.value("Root Pitch", 0.0f);
    // A streaming depth of 0 keeps drift running with target 1 = current: a 0/0 step.
    rig.stream("Analogue Drift Depth", [](int64_t) { return 0.0f; });
    rig.module.setInput(rig.pin("Analogue Drift Rate(s)"), {});  // never selected: the open period stays
    const auto out = rig.render(6400);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float v) { return std::isfinite(v); }));
    EXPECT_GT(*std::max_element(out.begin(), out.end()), 0.1f);
}

struct SyncCase {
    const char* what;
    int accuracy;  // 0 Low, 1 High
    int mode;      // 0 Oct, 2 Hz
    float root;
};
class SyncEdges : public MultiOsc, public ::testing::WithParamInterface<SyncCase> {};

TEST_P(SyncEdges, ResetPhasesAtRisingEdges) {
    const SyncCase& c = GetParam();
    Rig rig("multi_osc4", ref::kRate, 64);
    rig.list("Active", 1);
    rig.list("Waveform 1", kSaw);
    rig.list("Limit Freq System", 0);
    rig.list("Sync Accuracy", c.accuracy);
    rig.list("Pitch Mode", c.mode);
    rig.value("Root Pitch", c.root);
    // Edges at 0 (a positive first sample), 100 (-0.2 -> 0.6), 164 (exactly 0 -> 0.5);
    // 101 stays positive: no edge.
    std::vector<float> s(256, -0.5f);
    s[0] = 0.3f;
    s[99] = -0.2f;
    s[100] = 0.6f;
    s[101] = 0.7f;
    s[163] = 0.0f;
    s[164] = 0.5f;
    rig.samples("Sync", s);
    const auto out = rig.render(256);

    const double rootInc = c.mode == 0 ? ref::octaveIncrement(c.root)
                                       : static_cast<double>(c.root) * ref::pitchTables().hertzFactor;
    const float* t = table(rig, kSaw) + 516 * 255;
    const int edges[3] = {0, 100, 164};
    // cur / (cur - prev): the first sample follows the -1 that streaming starts from.
    const double fractions[3] = {
        static_cast<double>(0.3f) / (static_cast<double>(0.3f) + 1.0),
        static_cast<double>(0.6f) / (static_cast<double>(0.6f) - static_cast<double>(-0.2f)), 1.0};
    const uint32_t step = ref::word(10.0 * rootInc * 0.1f);
    for (int e = 0; e < 3; ++e) {
        // Each stretch starts from the reset phase and runs to the next edge (block ends do
        // not disturb it: the phase is kept as a word).
        const double start = c.accuracy == 1 ? rootInc * fractions[e] : 0.0;
        uint32_t a = ref::word(start);
        const int end = e < 2 ? edges[e + 1] : 256;
        for (int i = edges[e]; i < end; ++i, a += step)
            ASSERT_NEAR(out[i], ref::readWord(t, a), 1e-6) << c.what << " at " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SyncEdges,
                         ::testing::Values(SyncCase{"low accuracy resets to 0", 0, 0, 0.5f},
                                           SyncCase{"high accuracy, Oct", 1, 0, 0.5f},
                                           SyncCase{"high accuracy, Hz", 1, 2, 44.0f}));

TEST_F(MultiOsc, StaticSyncRiseResetsOnce) {
    Rig rig("multi_osc4", ref::kRate, 64);
    rig.list("Active", 1);
    rig.plan("Sync", {{0, host::Signal::constant(0.0f)}, {128, host::Signal::constant(0.5f)},
                      {192, host::Signal::constant(0.3f)}});
    const auto out = rig.render(320);
    const auto fresh = ref::blockRatePlain(table(rig, 0), ref::octaveIncrement(0.5f), 0.1f, 0.0f, 1.0f, 192);
    for (int i = 128; i < 320; ++i) ASSERT_NEAR(out[i], fresh[i - 128], 1e-6) << i;
}

}  // namespace
