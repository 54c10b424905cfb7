// The module as the host sees it: identity, pins, the off state and its sleep, hold, the
// status changes of Active, Pitch Mode and a static Sync.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/audio_osc_a/osc_reference.h"
#include "tests/support/module_test.h"

namespace {

using zrtest::Rig;
// Shared by the rigs and the reference sine below, so rendered samples and expected phases advance
// at the same rate.
constexpr float kRate = 48000.0f;

// The expected output at default settings: a sine of amplitude 0.5 at 440 Hz with phase 0 at n =
// 0. An argument other than the output index expresses a shifted phase, as after a hold or a Sync
// reset.
double sine440(int64_t n) { return 0.5 * std::sin(2 * M_PI * 440.0 * static_cast<double>(n) / kRate); }

TEST(Identity, StringsFlagsAndAbout) {
    const auto& id = zrtest::deliverable("audio_osc_a")->identity();
    EXPECT_EQ(id.id1, "ZR_Audio_Osc_A");
    EXPECT_EQ(id.id2, "Audio_Osc_A_ZR2006");
    EXPECT_EQ(id.flags, 2230);
    const std::string help =
        "\n\nPitch Mod Accuracy: High: Realtime Modulation (Recommended)  Low: Block Accurate (ok for Slow modulation)\n"
        "Sync Accuracy: High: (Recommended)\n"
        "Waveform A/B: Selects waveform shape\n"
        "Harmonics A/B: Set the number of active harmonics - can be used as a simple filter by removing high harmonics\n"
        "Wave Mode: Various Oscillator modes\n"
        "Freq Limit: Defines the Frequency (Hz) above which the harmonics are removed *Note Root Harmonic always sounds\n"
        "Limit Freq?: ON/OFF:\n"
        "   ON: standard setting for normal playing\n"
        "   OFF: Frequencies can go beyond Nyquist causing foldback frequencies/wierd FX etc\n"
        "HOLD: When ON the output of the oscillator freezes - can be useful for LFO use etc\n"
        "Active: Off,On ( When not used, set to Off to save CPU )\n\n";
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(id.about.rfind("Audio Oscillator A\nVer:2.0", 0), 0u) << id.about;
    const auto at = id.about.find(help);
    ASSERT_NE(at, std::string::npos) << id.about;
    // "Audio Oscillator A" has 18 characters, so the first newline is at index 18. The next one,
    // searched from 19, must be where the help text begins, since that text opens with its own
    // newlines.
    EXPECT_EQ(id.about.find('\n'), 18u);                       // the title line
    EXPECT_EQ(id.about.find('\n', 19), at);                    // the version line
    EXPECT_GT(id.about.size(), at + help.size());              // usage terms follow
}

TEST(Pins, TheSixteenPins) {
    Rig rig("audio_osc_a", kRate, 64);
    const auto& pins = rig.module.pins();
    ASSERT_EQ(pins.size(), 16u);
    const std::string waveforms =
        "Sine,Saw,Ramp,Soft Ramp,Peak Ramp,Square,Triangle,Peak,Octava,Cluster1,Cluster2";
    // Rebuilds the list text exactly: five tabs stand before each multiple of ten and five more
    // follow the final 256. The part around ten therefore reads 9, comma, five tabs, 10, comma,
    // 11.
    std::string harmonics;
    for (int n = 1; n <= 256; ++n) {
        if (n > 1) harmonics += ",";
        if (n % 10 == 0) harmonics += std::string(5, '\t');
        harmonics += std::to_string(n);
    }
    harmonics += std::string(5, '\t');
    // A null def means the pin must have no default text at all, which differs from an empty one.
    // An empty list stands for a pin without list text.
    struct Expected {
        const char* name;
        int direction, datatype;
        const char* def;
        std::string list;
    };
    const Expected expected[16] = {
        {"Pitch", 0, 5, "5.000", ""},
        {"Phase/Mix/Width/Depth +/-10", 0, 5, "0.0", ""},
        {"Sync", 0, 5, "0.0", ""},
        {"Wave.Out", 1, 5, nullptr, ""},
        {"Waveform A", 0, 0, "0", waveforms},
        {"Waveform B", 0, 0, "0", waveforms},
        {"Harmonics A", 0, 0, "255", harmonics},
        {"Harmonics B", 0, 0, "255", harmonics},
        {"Wave Mode", 0, 0, "0",
         "Single,Dual A+B,Dual A-B,Dual Mix,Dual Width A+B,Dual Width A-B,Ring Width,Ring Width +A,PhaseDistort,PhaseDist Ext"},
        {"Freq Limit (Hz)", 0, 5, "20000", "22050,100,22050,100"},
        {"Limit Freq?", 0, 0, "1", "OFF,ON"},
        {"Pitch Mode", 0, 0, "0", "Oct,Khz,Hz"},
        {"PitchMod Accuracy", 0, 0, "1", "Low,High"},
        {"Sync Accuracy", 0, 0, "1", "Low,High"},
        {"HOLD: On/Off", 0, 0, "0", "OFF,ON"},
        {"Active", 0, 0, "0", "OFF,ON"}};
    for (int i = 0; i < 16; ++i) {
        const auto& p = pins[static_cast<size_t>(i)];
        const Expected& e = expected[i];
        EXPECT_EQ(p.name, e.name) << i;
        EXPECT_EQ(p.direction, e.direction) << e.name;
        EXPECT_EQ(p.datatype, e.datatype) << e.name;
        EXPECT_EQ(p.flags, 0) << e.name;
        EXPECT_EQ(p.defaultText.has_value(), e.def != nullptr) << e.name;
        if (e.def != nullptr && p.defaultText) {
            EXPECT_EQ(*p.defaultText, e.def) << e.name;
        }
        EXPECT_EQ(p.listText.value_or(""), e.list) << e.name;
    }
    // Harmonics: index n is n + 1 harmonics; 256 entries.
    ASSERT_EQ(pins[6].entries.size(), 256u);
    EXPECT_EQ(pins[6].entries[9].text, "\t\t\t\t\t10");
    EXPECT_EQ(pins[6].entries[255].value, 255);
}

TEST(States, FreshInstanceIsSilentStaticAndSleeps) {
    Rig rig("audio_osc_a", kRate, 64);
    const auto out = rig.render(256);
    for (float v : out) ASSERT_EQ(v, 0.0f);
    const auto s = rig.statusEvents();
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(s.back().status, 1);
    EXPECT_EQ(s.back().pinName, "Wave.Out");
    const auto sleeps = rig.sleepClocks();
    ASSERT_FALSE(sleeps.empty());
    EXPECT_EQ(sleeps.front(), 0);  // the call of the first block counts the block down
}

TEST(States, ActiveOnAndOffReportAndSleep) {
    Rig rig("audio_osc_a", kRate, 64);
    // Clock 100 lies inside the block [64,128), so the change must take effect mid-block: sample
    // 99 is still the sine and sample 100 is exactly zero.
    rig.plan("Active", {{0, host::Signal::constant(1)}, {100, host::Signal::constant(0)}});
    const auto out = rig.render(400);
    for (int n = 0; n < 100; ++n) ASSERT_NEAR(out[n], sine440(n), 2e-5) << n;
    for (int n = 100; n < 400; ++n) ASSERT_EQ(out[n], 0.0f) << n;
    const auto s = rig.statusEvents();
    ASSERT_GE(s.size(), 2u);
    // In these tests status 2 goes with a moving output and 1 with a constant one. The last two
    // events are read from the end, so earlier reports at open do not matter.
    EXPECT_EQ(s[s.size() - 2].status, 2);
    EXPECT_EQ(s.back().t, 100);
    EXPECT_EQ(s.back().status, 1);
    // Countdown of 64 from clock 100: calls [100,128) and [128,192) reach it at 128.
    const auto sleeps = rig.sleepClocks();
    ASSERT_FALSE(sleeps.empty());
    EXPECT_EQ(sleeps.front(), 128);
}

TEST(States, HoldMidBlockRepeatsTheLastSample) {
    Rig rig("audio_osc_a", kRate, 64);
    rig.list("Active", 1);
    rig.plan("HOLD: On/Off", {{0, host::Signal::constant(0)}, {40, host::Signal::constant(1)},
                              {300, host::Signal::constant(0)}});
    const auto out = rig.render(400);
    // Held samples are compared exactly because they must repeat one stored float; the comparisons
    // with the computed sine need a tolerance.
    for (int n = 40; n < 300; ++n) ASSERT_EQ(out[n], out[39]) << n;
    EXPECT_NEAR(out[39], sine440(39), 2e-5);
    // Released: the phase went on from where hold froze it.
    EXPECT_NEAR(out[300], sine440(40), 2e-5);
    const auto s = rig.statusEvents();
    ASSERT_GE(s.size(), 3u);
    EXPECT_EQ(s[s.size() - 2].t, 40);
    EXPECT_EQ(s[s.size() - 2].status, 1);
    EXPECT_EQ(s.back().status, 2);
    const auto sleeps = rig.sleepClocks();
    ASSERT_FALSE(sleeps.empty());
    EXPECT_EQ(sleeps.front(), 64);  // [40,64) then [64,128): 24 + 64 >= 64
}

TEST(States, HoldAtABlockBoundaryTakesThePreviousBlocksLastSample) {
    Rig rig("audio_osc_a", kRate, 64);
    rig.list("Active", 1);
    // 128 is two full blocks, so sample 127 was written by an earlier process call. The module
    // must have kept that value itself, since the held block's own buffer does not contain it.
    rig.plan("HOLD: On/Off", {{0, host::Signal::constant(0)}, {128, host::Signal::constant(1)}});
    rig.module.setNoSleep(true);  // keep calling, so every held block is written
    const auto out = rig.render(320);
    for (int n = 128; n < 320; ++n) ASSERT_EQ(out[n], out[127]) << n;
    EXPECT_NEAR(out[127], sine440(127), 2e-5);
}

TEST(States, ActiveOnWhileHeldStaysHeld) {
    Rig rig("audio_osc_a", kRate, 64);
    rig.list("HOLD: On/Off", 1);
    rig.plan("Active", {{0, host::Signal::constant(0)}, {50, host::Signal::constant(1)}});
    const auto out = rig.render(200);
    // HOLD is on from the start, so the value being held is the initial silence. Switching Active
    // on must not let the oscillator start while HOLD stays on.
    for (float v : out) ASSERT_EQ(v, 0.0f);
    // The held output stays static: reported so, and the module goes on asking to sleep.
    const auto s = rig.statusEvents();
    EXPECT_EQ(s.back().t, 50);
    EXPECT_EQ(s.back().status, 1);
    EXPECT_FALSE(rig.sleepClocks().empty());
}

TEST(States, PitchModeChangeTakesEffectAtOnce) {
    Rig rig("audio_osc_a", kRate, 64);
    rig.list("Active", 1);
    rig.plan("Pitch Mode", {{0, host::Signal::constant(0)}, {100, host::Signal::constant(2)}});
    const auto out = rig.render(300);
    // From sample 100 the 0.5 pitch is 5 Hz: the phase goes on from 100 cycles of 440 Hz.
    const pitch::RateTables& tables = pitch::tablesFor(kRate);
    const double octave = pitch::octaveIncrement(tables, 0.5f, pitch::Rounding::Nearest);
    const double hz = 0.5f * static_cast<double>(tables.hertzFactor);
    // Checks the two reference increments first, so a later mismatch points to the module. In
    // octave mode 0.5 gives 440 / 48000, about 0.00917 cycles per sample; in mode 2 it gives 5 /
    // 48000, about 0.000104.
    EXPECT_NEAR(octave, 440.0 / kRate, 1e-9);
    EXPECT_NEAR(hz, 5.0 / kRate, 1e-9);
    // The phase is about 0.917 cycles here and must be carried over, not restarted. The increment
    // is added after each comparison, so sample 100 is still read at exactly this phase.
    double phi = 100 * octave;
    for (int n = 100; n < 300; ++n) {
        ASSERT_NEAR(out[n], 0.5 * std::sin(2 * M_PI * phi), 2e-5) << n;
        phi += hz;
    }
}

// A static Sync change: a rise from <= 0 to > 0 restarts the phase; a rise between two
// positive values does not; the first positive value after open does.
TEST(States, StaticSyncResetsOnlyOnARise) {
    struct Case {
        const char* what;
        float before, after;
        bool resets;
    };
    // Negative zero compares as <= 0, so it must act like 0. In the 0.2 case the rise from the
    // open state happens at clock 0, where the phase is 0 anyway, so the later step to 0.5 is what
    // gets tested.
    const Case cases[] = {{"-1 to 0.5", -1.0f, 0.5f, true},
                          {"0 to 0.5", 0.0f, 0.5f, true},
                          {"-0 to 0.5", -0.0f, 0.5f, true},
                          {"0.2 to 0.5", 0.2f, 0.5f, false},
                          {"0.5 to 0", 0.5f, 0.0f, false}};
    for (const Case& c : cases) {
        // A new rig per case starts the phase and the remembered Sync value afresh, so no case
        // depends on the one before it.
        Rig rig("audio_osc_a", kRate, 64);
        rig.list("Active", 1);
        rig.plan("Sync", {{0, host::Signal::constant(c.before)}, {90, host::Signal::constant(c.after)}});
        const auto out = rig.render(200);
        // Clock 90 falls inside a block, so the reset must land on that sample. A reset restarts
        // the sine at exactly 0 there, hence n - 90, with no fractional offset; otherwise the
        // phase runs on unbroken from clock 0.
        for (int n = 90; n < 200; ++n)
            ASSERT_NEAR(out[n], c.resets ? sine440(n - 90) : sine440(n), 2e-5) << c.what << " " << n;
    }
}

}  // namespace
