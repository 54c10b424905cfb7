// A deliverable as a musician meets it in an LV2 host, written beside its module in
// modules/<folder>/<deliverable>.lv2.json: the name hosts list it under, and its presets,
// each a sound of its own named after what it sounds like:
//
//   {"name": "ZR Big Delay",
//    "presets": [{"label": "Slapback Echo", "comment": "One short echo ...",
//                 "settings": {"Time Mode": "Time(ms)", "Delay_Time": "120"}}]}
//
// A setting names a control as hosts show it (a pin's name, or a control the bridge adds,
// "Dry Level") and gives its value as modhost takes a pin's ("Saw", "ON", "0.12"). The URIs,
// port symbols and the module's own identity strings do not come from here, so that a new
// name or preset leaves stored sessions as they were.
#ifndef LV2_PLUGIN_FILE_H
#define LV2_PLUGIN_FILE_H

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace bridge {

struct PresetSource {
    std::string label;
    std::string comment;
    std::vector<std::pair<std::string, std::string>> settings;  // (control name, value text)
};

struct PluginFile {
    std::string deliverable;  // the file's name up to ".lv2.json"
    std::string name;
    std::vector<PresetSource> presets;
};

inline constexpr const char* kPluginFileSuffix = ".lv2.json";

// Throws host::Error naming the file for one it cannot read, a key it does not know, a
// missing name or label, or two presets of one label.
PluginFile readPluginFile(const std::filesystem::path& path);

}  // namespace bridge

#endif
