// big_delay's identity, about text and pin table, read through the two exports.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/support/module_test.h"

namespace {

// Both calls go through the exported properties function: index 0 must fill the record and return
// 1, index 1 must return 0. The about text is then checked piece by piece, from its opening words
// through the help block to what follows.
TEST(BigDelayIdentity, PropertiesRecord) {
    auto lib = zrtest::deliverable("big_delay");
    SEModuleProperties record;
    std::memset(&record, 0, sizeof record);
    // An assertion rather than an expectation, so a refused call ends the test before the zeroed
    // fields are read as strings.
    ASSERT_EQ(lib->getModuleProperties()(0, &record), 1);
    EXPECT_STREQ(record.name, "ZR_BIGGER_174s_Delay");
    EXPECT_STREQ(record.id, "174sec_BIGGER_Delay_Damped_ZR2007");
    EXPECT_EQ(record.interfaceVersion, 2240);

    const std::string about = record.about;
    const std::string help =
        "\n\nFeatures:\nDelay time in (s), (ms) or Samples\nFixed Max Delay Time\nMODE:\n"
        "   Modulated Time Mode: Interpolated Output\n   Static Time Mode: Sample Accurate Output\n"
        "ON/OFF activity switch\nSupports Sample Rates to 384Khz\nAdaptive Processing\n"
        "Gate(Poly Reset): Link if used in a Polyphonic chain\n\n";
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // the rest of the version line is left open.
    EXPECT_EQ(about.rfind("BIG Delay with Filtered Feedback (damping)\nVer:2.90", 0), 0u) << about;
    const size_t helpAt = about.find(help);
    ASSERT_NE(helpAt, std::string::npos) << about;
    // The version line holds no line feed of its own before the help block.
    EXPECT_EQ(about.find('\n', about.find("Ver:2.90")), helpAt);
    EXPECT_GT(about.size(), helpAt + help.size());  // the usage terms follow

    SEModuleProperties untouched;
    // With a non-zero fill, a call that merely clears the record is caught as well as one that
    // fills it.
    std::memset(&untouched, 0x5A, sizeof untouched);
    SEModuleProperties copy = untouched;
    EXPECT_EQ(lib->getModuleProperties()(1, &untouched), 0);
    EXPECT_EQ(std::memcmp(&copy, &untouched, sizeof copy), 0);
}

// The expected description of one pin; a row's position in the table is the pin's index. A nullptr
// text means the pin must report none at all, which differs from reporting an empty string.
struct PinRow {
    const char* name;
    int direction;
    int datatype;
    const char* defaultText;  // nullptr: none
    const char* listOrRange;  // nullptr: none
    int flags;
};

TEST(BigDelayIdentity, TwelvePinsInOrder) {
    const PinRow rows[] = {
        {"Audio_In", 0, 5, "0", nullptr, 512},
        {"Delay_Time", 0, 5, "1.000", "174,0,174,0", 0},
        {"Fbk +/-10", 0, 5, "0.000", "10,-10,10,-10", 0},
        {"Damping 0-10", 0, 5, "0.0", "10,0,10,0", 0},
        {"Mode", 0, 0, "1", "Static Time,Modulated Time", 0},
        {"Active", 0, 0, "0", "OFF,ON", 0},
        {"Dly_Out", 1, 5, nullptr, nullptr, 0},
        {"Max Delay(s)", 3, 0, "0", "174.00", 0},
        {"Time Mode", 0, 0, "0", "Time(s),Time(ms),Samples", 0},
        {"Sleep Mode", 0, 0, "0", "OFF,ON", 0},
        {"Midi_to_CV:Mono Mode(Poly Reset)", 0, 0, "0", "On=1,Off=0", 0},
        {"Midi_to_CV:Gate(Poly Reset)", 0, 5, "0", nullptr, 0},
    };
    zrtest::Rig rig("big_delay");
    const auto& pins = rig.module.pins();
    // This has to stop the test on a mismatch, because the loop runs over the module's pins and
    // would read past the end of rows if there were more.
    ASSERT_EQ(pins.size(), std::size(rows));
    for (size_t i = 0; i < pins.size(); ++i) {
        const PinRow& r = rows[i];
        SCOPED_TRACE(r.name);
        EXPECT_EQ(pins[i].name, r.name);
        EXPECT_EQ(pins[i].direction, r.direction);
        EXPECT_EQ(pins[i].datatype, r.datatype);
        // Presence is compared before content, so the nullptr texts of Dly_Out are never compared
        // as strings.
        EXPECT_EQ(pins[i].defaultText.has_value(), r.defaultText != nullptr);
        if (r.defaultText) {
            EXPECT_EQ(*pins[i].defaultText, r.defaultText);
        }
        EXPECT_EQ(pins[i].listText.has_value(), r.listOrRange != nullptr);
        if (r.listOrRange) {
            EXPECT_EQ(*pins[i].listText, r.listOrRange);
        }
        EXPECT_EQ(pins[i].flags, r.flags);
        EXPECT_NE(pins[i].variable, nullptr);
    }
    // One past the last pin: false, the record left cleared.
    SEPinProperties p;
    std::memset(&p, 0, sizeof p);
    SEModuleRecord* record = rig.module.record();
    EXPECT_EQ(record->dispatch(record, SE_OP_PIN_PROPERTIES, 12, 0, &p, 0.0f), 0);
    SEPinProperties zero;
    std::memset(&zero, 0, sizeof zero);
    EXPECT_EQ(std::memcmp(&p, &zero, sizeof p), 0);
    // "On=1,Off=0": the list values the host sees.
    ASSERT_EQ(pins[10].entries.size(), 2u);
    // The number after the equals sign sets the value, not the position: On comes first in the
    // list yet is 1, and Off comes second yet is 0.
    EXPECT_EQ(pins[10].entries[0].value, 1);
    EXPECT_EQ(pins[10].entries[1].value, 0);
}

TEST(BigDelayIdentity, DefaultsAreSilentAndStatic) {
    // Switched off by default: silence, a static output, and sleep once a block has passed.
    zrtest::Rig rig("big_delay", 48000, 64);
    // The input runs from 0.5 to 0.506 and never reaches zero, so the silence below cannot come
    // from a silent input.
    rig.stream("Audio_In", [](int64_t c) { return 0.5f + 0.001f * static_cast<float>(c % 7); });
    auto out = rig.render(256);
    for (float v : out) ASSERT_EQ(v, 0.0f);
    auto statuses = rig.statusEvents();
    ASSERT_FALSE(statuses.empty());
    // Status 1 is static and 2 is streaming; checking each event shows the output was never
    // announced as streaming in the four blocks.
    for (auto& e : statuses) EXPECT_EQ(e.status, 1);
    auto sleeps = rig.sleepClocks();
    ASSERT_FALSE(sleeps.empty());
    EXPECT_EQ(sleeps.front(), 0);  // the first 64-sample call brings the countdown to 0
}

}  // namespace
