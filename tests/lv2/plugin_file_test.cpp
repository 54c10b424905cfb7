// The plug-ins' own files (lv2/plugin_file.h): what they give, and the faults they are refused
// for, each naming the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host/error.h"
#include "lv2/plugin_file.h"

namespace {

// Puts the text in a file under a fixed temporary directory and returns its path. The leaf
// matters, as the reader takes the deliverable from it. The stream is a temporary, so it is closed
// and flushed before the path is returned, and opening it truncates, which lets the cases below
// reuse one leaf.
std::filesystem::path write(const std::string& leaf, const std::string& text) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "zr_plugin_file_test";
    std::filesystem::create_directories(dir);
    const std::filesystem::path path = dir / leaf;
    std::ofstream(path) << text;
    return path;
}

TEST(PluginFile, NameAndPresets) {
    const bridge::PluginFile f = bridge::readPluginFile(write("big_delay.lv2.json", R"j({
        "name": "ZR Big Delay",
        "presets": [
          {"label": "Slapback", "comment": "One echo.", "settings": {"Time Mode": "Time(ms)", "Delay_Time": 110}},
          {"label": "Plain", "settings": {}}
        ]})j"));
    EXPECT_EQ(f.deliverable, "big_delay");
    EXPECT_EQ(f.name, "ZR Big Delay");
    // Stops the test here on a wrong count, since the lines below index both presets.
    ASSERT_EQ(f.presets.size(), 2u);
    EXPECT_EQ(f.presets[0].label, "Slapback");
    EXPECT_EQ(f.presets[0].comment, "One echo.");
    // In the file's order; a number as written.
    using Setting = std::pair<std::string, std::string>;
    // Comparing vectors checks the order as well as the pairs, and the unquoted 110 must come back
    // as the text "110".
    EXPECT_EQ(f.presets[0].settings, (std::vector<Setting>{{"Time Mode", "Time(ms)"}, {"Delay_Time", "110"}}));
    EXPECT_TRUE(f.presets[1].settings.empty());
    // The presets key may be left out altogether, which gives an empty list and no error.
    EXPECT_TRUE(bridge::readPluginFile(write("vol_add.lv2.json", R"j({"name": "ZR Vol"})j")).presets.empty());
}

TEST(PluginFile, FaultsAreRefusedNamingTheFile) {
    // Each case has one fault, and says is a piece of the message expected for it. The first has
    // valid contents and fails on its leaf alone, which lacks the .lv2 part.
    const struct {
        const char* leaf;
        const char* text;
        const char* says;
    } cases[] = {
        {"a.json", R"j({"name": "A"})j", "DELIVERABLE.lv2.json"},
        {"a.lv2.json", R"j({"name": "A",})j", "parse"},
        {"a.lv2.json", R"j(["A"])j", "not a JSON object"},
        {"a.lv2.json", R"j({"presets": []})j", "'name' must be a text"},
        {"a.lv2.json", R"j({"name": "A", "title": "B"})j", "no such key 'title'"},
        {"a.lv2.json", R"j({"name": "A", "presets": {}})j", "'presets' must be a list"},
        {"a.lv2.json", R"j({"name": "A", "presets": [{"settings": {}}]})j", "'label' must be a text"},
        {"a.lv2.json", R"j({"name": "A", "presets": [{"label": "P", "setting": {}}]})j", "no such key 'setting'"},
        {"a.lv2.json", R"j({"name": "A", "presets": [{"label": "P"}]})j", "'settings' must be an object"},
        {"a.lv2.json", R"j({"name": "A", "presets": [{"label": "P", "settings": {"X": true}}]})j",
         "'X' must be a text or a number"},
        {"a.lv2.json", R"j({"name": "A", "presets": [{"label": "P", "settings": {}}, {"label": "P", "settings": {}}]})j",
         "'P' comes twice"},
    };
    for (const auto& c : cases) {
        const std::filesystem::path path = write(c.leaf, c.text);
        try {
            bridge::readPluginFile(path);
            // Reached only if the read returned. An exception of another type is not caught here,
            // so it fails the test too.
            ADD_FAILURE() << c.text << ": not refused";
        } catch (const host::Error& e) {
            const std::string what = e.what();
            // The whole path is looked for, not just the leaf, so a user can tell which file is at
            // fault.
            EXPECT_NE(what.find(path.string()), std::string::npos) << what;
            EXPECT_NE(what.find(c.says), std::string::npos) << c.text << ": " << what;
        }
    }
    // A file that can't be opened must give the same error type as bad contents.
    EXPECT_THROW(bridge::readPluginFile("/nonexistent/a.lv2.json"), host::Error);
}

}  // namespace
