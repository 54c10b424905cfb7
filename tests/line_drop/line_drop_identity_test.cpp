// line_drop's identity record, about text and pin table, as the host reads them.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/module_test.h"

namespace {

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream s(text);
    for (std::string line; std::getline(s, line, '\n');) out.push_back(line);
    return out;
}

TEST(LineDropIdentity, RecordAndAboutText) {
    auto lib = zrtest::deliverable("line_drop");
    SEModuleProperties p{};
    ASSERT_EQ(lib->getModuleProperties()(0, &p), 1);
    EXPECT_STREQ(p.name, "ZR_Line_Drop");
    EXPECT_STREQ(p.id, "Line_Drop_ZR2005");
    EXPECT_EQ(p.interfaceVersion, 2240);

    // Title; version line; empty line; the usage terms straight after (no help lines).
    auto l = lines(p.about);
    ASSERT_EQ(l.size(), 4u);
    EXPECT_NE(l[0].find("Drop"), std::string::npos);
    EXPECT_EQ(l[1].rfind("Ver:2.90", 0), 0u);
    EXPECT_GT(l[1].size(), 8u);  // the maker notice follows on the same line
    EXPECT_EQ(l[2], "");
    EXPECT_FALSE(l[3].empty());

    SEModuleProperties untouched{};
    untouched.interfaceVersion = 77;
    EXPECT_EQ(lib->getModuleProperties()(1, &untouched), 0);
    EXPECT_EQ(untouched.interfaceVersion, 77);
    EXPECT_EQ(lib->makeModule()(1, 1, nullptr, nullptr), nullptr);
    EXPECT_EQ(lib->makeModule()(0, 3, nullptr, nullptr), nullptr);
}

struct PinRow {
    const char* name;
    int direction;
    const char* defaultText;  // nullptr: none
    const char* range;        // nullptr: none
    int flags;
};

TEST(LineDropIdentity, PinTable) {
    const PinRow rows[] = {
        {"In", 0, nullptr, nullptr, 512},
        {"Out", 1, nullptr, nullptr, 0},
        {"Active Time(s)", 0, "8", "30,0,30,0", 0},
        {"Drop Out Time(s)", 0, "0.5", "10,0,10,0", 0},
        {"Drop Out Level (10=100%)", 0, "0.0", "5,0,5,0", 0},
        {"Fade Time(s)", 0, "10.0", "10,0,10,0", 0},
    };
    zrtest::Rig rig("line_drop");
    const auto& pins = rig.module.pins();
    ASSERT_EQ(pins.size(), 6u);  // index 6 is not declared
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(pins[i].name, rows[i].name);
        EXPECT_EQ(pins[i].direction, rows[i].direction);
        EXPECT_EQ(pins[i].datatype, 5);
        EXPECT_NE(pins[i].variable, nullptr);
        EXPECT_EQ(pins[i].defaultText.has_value(), rows[i].defaultText != nullptr);
        if (rows[i].defaultText) {
            EXPECT_EQ(*pins[i].defaultText, rows[i].defaultText);
        }
        EXPECT_EQ(pins[i].listText.has_value(), rows[i].range != nullptr);
        if (rows[i].range) {
            EXPECT_EQ(*pins[i].listText, rows[i].range);
        }
        EXPECT_EQ(pins[i].flags, rows[i].flags);
    }
    // Declaring past the last pin returns false and leaves the record zeroed.
    SEPinProperties p{};
    SEModuleRecord* r = rig.module.record();
    EXPECT_EQ(r->dispatch(r, 6, 6, 0, &p, 0.0f), 0);
    EXPECT_EQ(p.name, nullptr);
    EXPECT_EQ(p.variableAddress, nullptr);
    EXPECT_EQ(p.flags, 0);
}

}  // namespace
