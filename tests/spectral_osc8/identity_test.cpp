// Identity strings, the about text line by line, and the 22 pins as declared.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/module_test.h"

namespace {

// The about text is split into lines so that a mismatch is reported with its line number. It must
// consist of three heading lines, the help block and one closing line.
TEST(SpectralIdentity, StringsFlagsAndAboutText) {
    const auto& id = zrtest::deliverable("spectral_osc8")->identity();
    EXPECT_EQ(id.id1, "ZR_Spectral_Osc_8");
    EXPECT_EQ(id.id2, "Harmonics_8_ZR2003");
    EXPECT_EQ(id.flags, 2240);

    std::vector<std::string> lines;
    std::stringstream in(id.about);
    // getline returns an empty string for a blank line in the middle, but nothing extra after a
    // final newline: "a\n\nb" gives three lines, "a\n" only one. The empty entries in the expected
    // list therefore stand for real blank lines.
    for (std::string line; std::getline(in, line, '\n');) lines.push_back(line);
    // Compared character for character, leading spaces and spelling included, so a change to the
    // module's help text has to be made here as well.
    const std::vector<std::string> help = {
        "Features:-",
        "Pitch Mode: Oct, Khz or Hz",
        "Pitch Mod Accuracy:",
        "   High: Realtime Modulation (Recommended)",
        "   Low: Block Accurate (ok for Slow modulation)",
        "Level Mod Accuracy:",
        "   High: Realtime Modulation (Recommended)",
        "   Low: Block Accurate (ok for Slow modulation)",
        "Sync Accuracy:",
        "   High: Intra-Sample Precision (Recommended)",
        "   Low: Sample Accurate (Can cause noise)",
        "Active switch ON/OFF ( When not used, set to Off to save CPU )",
        "Freq Limit: User definable Frequency (Hz) above which the harmonics are removed",
        "Limit Freq?: ON/OFF:",
        "   ON: standard setting for normal playing",
        "   OFF: Frequencies can go beyond Nyquist causing foldback frequencies etc",
        "   Off setting can be used for wierd FX with High frequencies",
        "Active Harmonics: Set the number of active harmonics - can be used as a simple filter by removing high harmonics",
        "Sound Quality(*): Normal/High: Many people may not notice any audible difference!",
        "   *Use an SE_Freq_Analyser to spot the differences",
        "   High: Reduces upper band noise levels but uses more CPU",
        "",
        "(*)NOTE: Sound Quality is a Global/Common setting",
        "When changed on ANY module, ALL modules will use the same setting",
        "Proper usage is to link one 'List box' to ALL modules",
        ""};
    // With 26 help entries this asks for 30 lines. It is an assertion, not an expectation, because
    // the indexing below would run past the end of a shorter text.
    ASSERT_EQ(lines.size(), 3 + help.size() + 1);
    EXPECT_EQ(lines[0], "Spectral Oscillator (Realtime Harmonics Generator)");
    // rfind with position 0 can match only at the very start, so this is a prefix test. The prefix
    // is 8 characters long, hence the length check that follows.
    EXPECT_EQ(lines[1].rfind("Ver:2.90", 0), 0u) << lines[1];
    EXPECT_GT(lines[1].size(), 8u);  // the maker notice follows
    EXPECT_EQ(lines[2], "");
    for (size_t i = 0; i < help.size(); ++i) EXPECT_EQ(lines[3 + i], help[i]) << "line " << 3 + i;
    EXPECT_FALSE(lines.back().empty());  // the usage terms
    // Three newlines in a row would be two adjacent blank lines; a single blank line between
    // sections is allowed.
    EXPECT_EQ(id.about.find("\n\n\n"), std::string::npos);
}

// In the two text fields nullptr means that the pin must declare no such text at all, which
// differs from declaring an empty one.
struct PinRow {
    const char* name;
    int direction, datatype;
    const char* defaultText;  // nullptr: none
    const char* listText;
};

TEST(SpectralIdentity, TwentyTwoPinsInOrder) {
    // A row's position is its pin index. The nameless row at 20 has to keep its place, or "Active
    // Harmonics" would leave index 21, which the checks after the loop use directly.
    const PinRow rows[] = {
        {"Pitch", 0, 5, "5.000", nullptr},
        {"Phase:+/-10", 0, 5, "0.0", nullptr},
        {"Sync", 0, 5, "0.0", nullptr},
        {"Wave Out", 1, 5, nullptr, nullptr},
        {"Level 1", 0, 5, nullptr, nullptr},
        {"Level 2", 0, 5, nullptr, nullptr},
        {"Level 3", 0, 5, nullptr, nullptr},
        {"Level 4", 0, 5, nullptr, nullptr},
        {"Level 5", 0, 5, nullptr, nullptr},
        {"Level 6", 0, 5, nullptr, nullptr},
        {"Level 7", 0, 5, nullptr, nullptr},
        {"Level 8", 0, 5, nullptr, nullptr},
        {"Pitch Mod Accuracy", 0, 0, "1", "Low,High"},
        {"Level Mod Accuracy", 0, 0, "1", "Low,High"},
        {"Sync Accuracy", 0, 0, "1", "Low,High"},
        {"Active", 0, 0, "0", "OFF,ON"},
        {"Pitch Mode", 0, 0, "0", "Oct,Khz,Hz"},
        {"Freq Limit (Hz)", 0, 5, "20000", "22050,100,22050,100"},
        {"Limit Freq?", 0, 0, "1", "OFF,ON"},
        {"Sound Quality", 0, 0, "0", "Normal,High"},
        {"", 3, 5, "0.0", nullptr},
        {"Active Harmonics", 0, 0, "7", "1,2,3,4,5,6,7,8"},
    };
    zrtest::Rig rig("spectral_osc8");
    const auto& pins = rig.module.pins();
    // The loop runs over pins and indexes rows, so the test must stop here if the counts differ;
    // one pin too many would read beyond the array.
    ASSERT_EQ(pins.size(), std::size(rows));  // index 22 is not declared
    for (size_t i = 0; i < pins.size(); ++i) {
        const PinRow& r = rows[i];
        EXPECT_EQ(pins[i].name, r.name) << i;
        EXPECT_EQ(pins[i].direction, r.direction) << i;
        EXPECT_EQ(pins[i].datatype, r.datatype) << i;
        EXPECT_EQ(pins[i].flags, 0) << i;
        // Holds for the output and the nameless pin too: each pin must be bound to a variable.
        EXPECT_NE(pins[i].variable, nullptr) << i;
        // Presence is compared first, and the text only when both sides have one. A missing or
        // surplus default then fails this expectation without an empty optional being dereferenced
        // or a null pointer compared as text.
        EXPECT_EQ(pins[i].defaultText.has_value(), r.defaultText != nullptr) << i;
        if (r.defaultText && pins[i].defaultText) { EXPECT_EQ(*pins[i].defaultText, r.defaultText) << i; }
        EXPECT_EQ(pins[i].listText.has_value(), r.listText != nullptr) << i;
        if (r.listText && pins[i].listText) { EXPECT_EQ(*pins[i].listText, r.listText) << i; }
    }
    // "1,2,3,4,5,6,7,8" counts from 0: the default 7 is the entry "8".
    ASSERT_EQ(pins[21].entries.size(), 8u);
    // Index 7 is within bounds because the assertion on the entry count has already ended the test
    // for a shorter list.
    EXPECT_EQ(pins[21].entries[7].text, "8");
    EXPECT_EQ(pins[21].entries[7].value, 7);
}

}  // namespace
