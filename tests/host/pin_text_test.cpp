// The list and range texts as the host reads them.
#include <gtest/gtest.h>

#include "host/error.h"
#include "host/pin_text.h"

namespace {

// One list text and the (text, value) pairs it must parse to, in list order.
struct ListCase {
    const char* text;
    std::vector<std::pair<std::string, int>> entries;
};

class ListTexts : public ::testing::TestWithParam<ListCase> {};

TEST_P(ListTexts, ValuesFollowTheRules) {
    auto entries = host::parseListText(GetParam().text);
    // Stops the test on a count mismatch, since the loop indexes both lists by the same i.
    ASSERT_EQ(entries.size(), GetParam().entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].text, GetParam().entries[i].first);
        EXPECT_EQ(entries[i].value, GetParam().entries[i].second);
    }
}

// An entry without "=" takes the previous value plus one, starting at 0: "1=1,2,3,4" gives 1 to 4,
// yet "8,9,\t\t10" gives 0, 1, 2, because digits in a text are not its value. Tabs stay in the
// text.
INSTANTIATE_TEST_SUITE_P(
    Host, ListTexts,
    ::testing::Values(ListCase{"Linear,Analogue", {{"Linear", 0}, {"Analogue", 1}}},
                      ListCase{"1=1,2,3,4", {{"1", 1}, {"2", 2}, {"3", 3}, {"4", 4}}},
                      ListCase{"On=1,Off=0", {{"On", 1}, {"Off", 0}}},
                      ListCase{"High=1", {{"High", 1}}},
                      ListCase{"174.00", {{"174.00", 0}}},
                      ListCase{"Pulse:Octava,Pulse:Cluster2,Noise=255",
                               {{"Pulse:Octava", 0}, {"Pulse:Cluster2", 1}, {"Noise", 255}}},
                      ListCase{"8,9,\t\t10", {{"8", 0}, {"9", 1}, {"\t\t10", 2}}}));

TEST(PinTexts, RangesAndBadLists) {
    auto r = host::parseRangeText("22050,100,22050,100");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->upper, 22050);
    EXPECT_EQ(r->lower, 100);
    // Three numbers give an empty result, whereas a bad list value throws.
    EXPECT_FALSE(host::parseRangeText("1,2,3"));
    EXPECT_THROW(host::parseListText("A=x,B"), host::Error);
    // The whole text must be a decimal number; only surrounding spaces are tolerated.
    EXPECT_FALSE(host::parseNumber("1.5abc"));
    EXPECT_FALSE(host::parseNumber("0x10"));
    EXPECT_EQ(host::parseNumber(" -2.5 "), -2.5);
}

}  // namespace
