// The multi-oscillators' pins, statuses, static-output process functions and sleep.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/support/module_test.h"

namespace {

using zrtest::Rig;

// Drives both oscillator libraries through a Rig and checks their pin tables, reported statuses,
// sleep requests and held or zeroed output. Most tests plan pin changes at chosen sample times,
// render, and then compare samples and logged events around those times. The two helpers read the
// log that rendering fills, so they are called after it. Statuses are compared as 1 for a static
// output and 2 for a streaming one. The matches at one time keep log order, so back() is the
// latest, and it needs at least one match.
std::vector<host::LogEvent> statusesAt(Rig& rig, int64_t t) {
    std::vector<host::LogEvent> out;
    for (auto& e : rig.statusEvents())
        if (e.t == t) out.push_back(e);
    return out;
}

// Later reports overwrite earlier ones, so this is the pin's final state; -1 means the pin never
// reported.
int lastStatus(Rig& rig, const std::string& pin) {
    int s = -1;
    for (auto& e : rig.statusEvents())
        if (e.pinName == pin) s = e.status;
    return s;
}

TEST(MultiOscPins, TablesOfBothForms) {
    struct Expect {
        const char* lib;
        int count, activeWaves, link, waveform1;
        const char* id1;
    };
    // The second form's count, "# Active Waves" index and link index are each 27 higher than the
    // first's, but the Waveform 1 index is only 7 higher. A pin added before one of these
    // positions shifts all the later ones.
    for (const Expect& e : {Expect{"multi_osc4", 38, 27, 37, 7, "ZR_Multi_Osc2_V2_4"},
                            Expect{"multi_osc_out8", 65, 54, 64, 14, "ZR_Multi_Out_Osc2_V2_8"}}) {
        Rig rig(e.lib);
        const auto& pins = rig.module.pins();
        // This has to stop the test on a mismatch, since the checks below index the pin table
        // directly.
        ASSERT_EQ(static_cast<int>(pins.size()), e.count) << e.lib;
        EXPECT_EQ(pins[e.activeWaves].name, "# Active Waves");
        EXPECT_EQ(pins[e.link].name, "ZR_Osc_Link");
        EXPECT_EQ(pins[e.link].datatype, 8);
        EXPECT_EQ(pins[e.link - 1].direction, 3);
        EXPECT_EQ(pins[e.link - 1].name, "");
        EXPECT_EQ(pins[e.waveform1].entries.size(), 22u);
        // The last of 22 entries has the value 255, so a list value is not the entry's position.
        EXPECT_EQ(pins[e.waveform1].entries.back().value, 255);
        EXPECT_EQ(pins[e.waveform1 + 1].entries.size(), 21u);
        const auto& harmonics = pins[rig.pin("Harmonics 1")];
        ASSERT_EQ(harmonics.entries.size(), 256u);
        EXPECT_EQ(harmonics.entries[255].text, "256");
        // Here the text is one more than the value: "256" is stored as 255, and the default below
        // is given as the value, not the text.
        EXPECT_EQ(harmonics.entries[255].value, 255);
        EXPECT_EQ(*harmonics.defaultText, "255");
        const int waves = e.count == 38 ? 4 : 8;
        EXPECT_EQ(*pins[rig.pin("Tuning " + std::to_string(waves))].defaultText, std::to_string(waves) + ".0");
        EXPECT_EQ(*pins[rig.pin("Level 1")].defaultText, "10.0");
        // Only wave 1 has a default level, which is why the tests below set a level for each
        // further wave they want to hear.
        EXPECT_FALSE(pins[rig.pin("Level 2")].defaultText.has_value());
        EXPECT_EQ(*pins[rig.pin("Freq Limit (Hz)")].listText, "22050,100,22050,100");
        EXPECT_EQ(rig.module.library().identity().id1, e.id1);
        EXPECT_EQ(rig.module.library().identity().flags, 2240);
        const std::string& about = rig.module.library().identity().about;
        EXPECT_EQ(about.rfind("Multi-Oscillator2_V2 with Independent Phase/Pulse Width\nVer:3.01", 0), 0u);
        EXPECT_NE(about.find("\n\nThis Oscillator allows you to alter the Pitch of every Wave/Voice relative to "
                             "the 'Root Pitch'\nThis allows timbres"),
                  std::string::npos);
        EXPECT_NE(about.find("\nActive: Off,On ( When not used, set to Off to save CPU )\n\n"), std::string::npos);
    }
    Rig out8("multi_osc_out8");
    EXPECT_EQ(*out8.module.pins()[6].defaultText, "10.0");
    EXPECT_EQ(out8.module.pins()[13].name, "Wave Out 8");
}

TEST(MultiOscStatus, DefaultsStayOffUntilSwitchedOn) {
    Rig rig("multi_osc4", 48000, 64);
    rig.plan("Active", {{0, host::Signal::constant(0)}, {256, host::Signal::constant(1)}});
    const auto out = rig.render(512);
    EXPECT_TRUE(std::all_of(out.begin(), out.begin() + 256, [](float v) { return v == 0; }));
    EXPECT_EQ(statusesAt(rig, 0).back().status, 1);
    EXPECT_EQ(statusesAt(rig, 256).back().status, 2);
    // At level 1 the sine peaks at 0.5. 256 samples at 440 Hz are about 2.3 cycles, so a peak is
    // surely within the range.
    EXPECT_GT(*std::max_element(out.begin() + 256, out.end()), 0.49f);  // the 440 Hz sine
    // Off: asked to sleep in the call in which a block's worth of samples has passed.
    EXPECT_EQ(rig.sleepClocks().front(), 0);
}

TEST(MultiOscStatus, HoldFreezesReportsStaticAndSleeps) {
    Rig rig("multi_osc4", 48000, 64);
    rig.list("Active", 1);
    // 100 and 400 are not multiples of the block size 64, so the changes also split blocks: the
    // hold starts with a short call of 28 samples.
    rig.plan("HOLD: On/Off", {{0, host::Signal::constant(0)}, {100, host::Signal::constant(1)},
                              {400, host::Signal::constant(0)}});
    rig.module.setNoSleep(true);  // keep calling, to see what the held output writes
    const auto out = rig.render(512);
    for (int i = 100; i < 400; ++i) ASSERT_EQ(out[i], out[99]) << i;
    EXPECT_NE(out[400], out[99]);  // running again from the kept phase
    EXPECT_EQ(statusesAt(rig, 100).back().status, 1);
    EXPECT_EQ(statusesAt(rig, 400).back().status, 2);
    // Calls [100,128) and [128,192): 28 + 64 >= 64, so the first request is at 128.
    auto sleeps = rig.sleepClocks();
    ASSERT_FALSE(sleeps.empty());
    EXPECT_EQ(sleeps.front(), 128);
}

TEST(MultiOscStatus, HeldOutputResumesWhereItStopped) {
    // Holding keeps the phases: the samples after the hold are those that followed sample 99.
    Rig plain("multi_osc4", 48000, 64), held("multi_osc4", 48000, 64);
    plain.list("Active", 1);
    held.list("Active", 1);
    held.plan("HOLD: On/Off", {{0, host::Signal::constant(0)}, {128, host::Signal::constant(1)},
                               {320, host::Signal::constant(0)}});
    const auto a = plain.render(512), b = held.render(512);
    // The hold lasts 320 - 128 = 192 samples, so b[320] must equal a[128], the sample that was due
    // when the hold began.
    for (int i = 320; i < 512; ++i) ASSERT_EQ(b[i], a[i - 192]) << i;
}

TEST(MultiOscStatus, OffZeroesAndRestartsAtPhaseZero) {
    Rig rig("multi_osc4", 48000, 64);
    rig.plan("Active", {{0, host::Signal::constant(1)}, {200, host::Signal::constant(0)},
                        {320, host::Signal::constant(1)}});
    rig.module.setNoSleep(true);
    const auto out = rig.render(512);
    for (int i = 200; i < 320; ++i) ASSERT_EQ(out[i], 0.0f) << i;
    // Unlike a hold, switching off discards the phase: out[320] repeats out[0], not the sample
    // that was due at 200.
    for (int i = 320; i < 512; ++i) ASSERT_EQ(out[i], out[i - 320]) << i;
    EXPECT_EQ(statusesAt(rig, 200).back().status, 1);
}

TEST(MultiOscStatus, ActiveWhileHeldReportsStaticUntilHoldEnds) {
    Rig rig("multi_osc4", 48000, 64);
    rig.list("HOLD: On/Off", 1);
    rig.plan("Active", {{0, host::Signal::constant(0)}, {64, host::Signal::constant(1)}});
    rig.plan("HOLD: On/Off", {{0, host::Signal::constant(1)}, {192, host::Signal::constant(0)}});
    const auto out = rig.render(320);
    EXPECT_EQ(statusesAt(rig, 64).back().status, 1);
    EXPECT_EQ(statusesAt(rig, 192).back().status, 2);
    EXPECT_TRUE(std::all_of(out.begin(), out.begin() + 192, [](float v) { return v == 0; }));
    // Had the phase run since Active rose at 64, it would have moved 128 samples, about 1.17
    // cycles of 440 Hz, and this sample would be well above zero.
    EXPECT_EQ(out[192], 0.0f);  // from phase 0
    EXPECT_GT(out[193], 0.0f);
}

TEST(MultiOscStatus, LevelChangeInTheMixSoundsWithoutChoosingThePath) {
    Rig rig("multi_osc4", 48000, 64);
    rig.list("Active", 1);
    rig.list("# Active Waves", 2);
    rig.plan("Level 2", {{0, host::Signal::constant(0)}, {128, host::Signal::constant(0.5f)}});
    const auto out = rig.render(256);
    // Counts the process-function choices logged at the moment the level changes; none may appear,
    // as the level only scales a wave in the mix.
    size_t processChanges = 0;
    for (auto& e : rig.events())
        if (e.kind == host::LogEvent::Kind::Process && e.t == 128) ++processChanges;
    EXPECT_EQ(processChanges, 0u);
    // Wave 2 (880 Hz, from phase 0: it was skipped until now) adds from sample 128 on.
    Rig alone("multi_osc4", 48000, 64);
    alone.list("Active", 1);
    const auto one = alone.render(256);
    for (int i = 0; i < 128; ++i) ASSERT_EQ(out[i], one[i]) << i;
    // Compared at 130 rather than 128, because a sine starting from phase 0 adds nothing on its
    // first sample.
    EXPECT_NE(out[130], one[130]);
}

TEST(MultiOscStatus, EightOutputsReportPerWave) {
    Rig rig("multi_osc_out8", 48000, 64);
    rig.list("Active", 1);
    rig.list("# Active Waves", 3);
    rig.panel("Level 2", 5);
    rig.plan("Level 3", {{0, host::Signal::constant(0)}, {128, host::Signal::constant(0.1f)}});
    // Wave 4 lies beyond the three active waves, so raising its level must neither sound nor
    // report.
    rig.plan("Level 4", {{0, host::Signal::constant(0)}, {128, host::Signal::constant(0.1f)}});
    const auto outs = rig.renderAll(256);
    EXPECT_EQ(lastStatus(rig, "Wave Out 1"), 2);
    EXPECT_EQ(lastStatus(rig, "Wave Out 2"), 2);
    for (int k = 4; k <= 8; ++k) EXPECT_EQ(lastStatus(rig, "Wave Out " + std::to_string(k)), 1) << k;
    auto at128 = statusesAt(rig, 128);
    ASSERT_EQ(at128.size(), 1u);  // output 3 goes streaming; raising Level 4 reports nothing
    EXPECT_EQ(at128[0].pinName, "Wave Out 3");
    EXPECT_EQ(at128[0].status, 2);
    // outs counts from 0, so indexes 3 to 7 are outputs 4 to 8.
    for (int k = 3; k < 8; ++k)
        EXPECT_TRUE(std::all_of(outs[k].begin(), outs[k].end(), [](float v) { return v == 0; })) << k;
    // A level of 0.1 on a sine of amplitude 0.5 peaks at 0.05, just above this bound.
    EXPECT_GT(*std::max_element(outs[2].begin() + 128, outs[2].end()), 0.04f);
}

TEST(MultiOscStatus, InaudibleOutputIsFlushedThenLeftAlone) {
    // Level 3 to 0 at 128: output 3 gets zeros while its flush counter (the block size) lasts,
    // then wave 3 is not rendered: its phase stands still until the level returns.
    Rig rig("multi_osc_out8", 48000, 64);
    rig.list("Active", 1);
    rig.list("# Active Waves", 3);
    rig.panel("Level 3", 10);
    rig.plan("Level 3", {{0, host::Signal::constant(1.0f)}, {128, host::Signal::constant(0)},
                         {448, host::Signal::constant(1.0f)}});
    // The reference never drops its level, so its wave 3 advances on every sample and shows how
    // far the other rig's phase has come.
    Rig steady("multi_osc_out8", 48000, 64);
    steady.list("Active", 1);
    steady.list("# Active Waves", 3);
    steady.panel("Level 3", 10);
    const auto outs = rig.renderAll(640);
    const auto ref = steady.renderAll(640);
    for (int i = 0; i < 128; ++i) ASSERT_EQ(outs[2][i], ref[2][i]) << i;
    for (int i = 128; i < 448; ++i) ASSERT_EQ(outs[2][i], 0.0f) << i;
    EXPECT_EQ(statusesAt(rig, 128).back().status, 1);
    // Rendered (with zero level) over [128,192) and [192,256): the counter 64 falls to 0, then
    // -64. From 256 the wave is skipped: at 448 it continues from its phase at 256.
    for (int i = 448; i < 640; ++i) ASSERT_EQ(outs[2][i], ref[2][i - 192]) << i;
}

TEST(MultiOscStatus, EightOutputsOffReportStaticAndHoldZeros) {
    Rig rig("multi_osc_out8", 48000, 64);
    rig.list("# Active Waves", 8);
    for (int k = 1; k <= 8; ++k) rig.panel("Level " + std::to_string(k), 10);
    rig.plan("Active", {{0, host::Signal::constant(1)}, {128, host::Signal::constant(0)}});
    const auto outs = rig.renderAll(256);
    // All eight outputs were running until 128, so a last status of 1 can only come from a report
    // made after that start.
    for (int k = 1; k <= 8; ++k) EXPECT_EQ(lastStatus(rig, "Wave Out " + std::to_string(k)), 1);
    for (int k = 0; k < 8; ++k) {
        // Shows that each wave sounded first; without this the zeros below would also pass for a
        // wave that never ran.
        EXPECT_GT(*std::max_element(outs[k].begin(), outs[k].begin() + 128), 0.1f) << k;
        EXPECT_TRUE(std::all_of(outs[k].begin() + 128, outs[k].end(), [](float v) { return v == 0; })) << k;
    }
}

TEST(MultiOscStatus, PathChoiceFollowsWhatStreams) {
    // "High" accuracy with only static pitches renders like "Low"; a streaming tuning on a
    // silent wave selects no per-sample path either.
    auto processChanges = [](bool tuning2Streams, int level2, int accuracy) {
        Rig rig("multi_osc4", 48000, 64);
        rig.list("Active", 1);
        rig.list("# Active Waves", 2);
        rig.list("Pitch/Tuning Mod Accuracy", accuracy);
        rig.panel("Level 2", level2);
        // 0.2 is also wave 2's static default (panel 2.0), so the pitch is the same either way and
        // a difference in the output can only come from the path chosen.
        if (tuning2Streams) rig.stream("Tuning 2", [](int64_t) { return 0.2f; });
        return rig.render(128);
    };
    const auto blockRate = processChanges(false, 5, 1);
    EXPECT_EQ(processChanges(false, 5, 0), blockRate);
    // A streaming tuning in "Low" accuracy still renders at block rate; it takes both "High" and
    // an audible streaming wave to change that.
    EXPECT_EQ(processChanges(true, 5, 0), blockRate);
    // Level 2 at 0: wave 2 inaudible, its streaming tuning changes nothing.
    EXPECT_EQ(processChanges(true, 0, 1), processChanges(false, 0, 0));
    // Audible and streaming: the per-sample path, whose floor increments differ slightly.
    EXPECT_NE(processChanges(true, 5, 1), blockRate);
}

}  // namespace

namespace {

// The example patches name pins and list entries that exist.
TEST(MultiOscExamples, ChordPatchNamesRealPinsAndEntries) {
    std::ifstream file(std::string(ZR_SOURCE_DIR) + "/examples/multi_osc_chord.json");
    ASSERT_TRUE(file.good());
    const auto patch = nlohmann::json::parse(file);
    // Each module is checked against a fresh Rig of the library it names, so the patch is compared
    // with the real pin table and not with a copy kept here.
    for (const auto& [name, m] : patch["modules"].items()) {
        if (!m.contains("pins")) continue;  // the table link has none
        Rig rig(m["library"].get<std::string>());
        for (const auto& [pinName, value] : m["pins"].items()) {
            // The lookup runs before the list check, so names of plain value pins are resolved
            // too. The same holds for the text: each pin value in the JSON must be a string, or
            // get throws.
            const auto& info = rig.module.pins()[rig.pin(pinName)];
            const std::string text = value.get<std::string>();
            if (!info.isList()) continue;
            // Entries are matched by their exact text, as the patch stores what the list shows and
            // not the entry's value.
            const bool found = std::any_of(info.entries.begin(), info.entries.end(),
                                           [&](const host::ListEntry& e) { return e.text == text; });
            EXPECT_TRUE(found) << name << ":" << pinName << " = " << text;
        }
    }
}

}  // namespace
