/*
 * Turns one preset file into a PluginFile, checking as it goes so that a bad file ends in a
 * host::Error and not in a half-filled result. The checks run from the outside in: the file's
 * name, the JSON syntax, the top-level keys, then each preset with its settings. Control names and
 * values are passed on as text, unchecked against the module's pins.
 */
#include "lv2/plugin_file.h"

#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "host/error.h"

namespace bridge {

namespace {

using Json = nlohmann::ordered_json;

// Every key of `object` is one of `known`.
void onlyKnownKeys(const Json& object, const std::set<std::string>& known, const std::string& where) {
    for (const auto& [key, value] : object.items())
        if (known.count(key) == 0) throw host::Error(where + ": no such key '" + key + "'");
}

// The test for the key must come first: operator[] on a const Json needs the key to exist.
std::string text(const Json& object, const char* key, const std::string& where) {
    if (!object.contains(key) || !object[key].is_string()) throw host::Error(where + ": '" + key + "' must be a text");
    return object[key].get<std::string>();
}

}  // namespace

PluginFile readPluginFile(const std::filesystem::path& path) {
    const std::string file = path.string();
    const std::string leaf = path.filename().string();
    const std::string suffix = kPluginFileSuffix;
    // The size test keeps the unsigned subtraction from wrapping and refuses a bare ".lv2.json".
    // "big_delay.lv2.json" has 18 characters, 9 of them the suffix, so the deliverable is the
    // first 9.
    if (leaf.size() <= suffix.size() || leaf.compare(leaf.size() - suffix.size(), suffix.size(), suffix) != 0)
        throw host::Error(file + ": a plug-in file is named DELIVERABLE" + suffix);
    std::ifstream in(path);
    if (!in) throw host::Error("cannot read '" + file + "'");
    Json j;
    // Parse errors are rethrown as host::Error, so a caller has one type to catch and the message
    // names the file.
    try {
        j = Json::parse(in);
    } catch (const Json::exception& e) {
        throw host::Error(file + ": " + e.what());
    }
    if (!j.is_object()) throw host::Error(file + ": not a JSON object");
    onlyKnownKeys(j, {"name", "presets"}, file);
    PluginFile plugin;
    plugin.deliverable = leaf.substr(0, leaf.size() - suffix.size());
    plugin.name = text(j, "name", file);
    // Presets are optional: without the key the list stays empty.
    if (!j.contains("presets")) return plugin;
    if (!j["presets"].is_array()) throw host::Error(file + ": 'presets' must be a list");
    std::set<std::string> labels;
    for (const Json& p : j["presets"]) {
        const std::string where = file + ": a preset";
        if (!p.is_object()) throw host::Error(where + " must be an object");
        onlyKnownKeys(p, {"label", "comment", "settings"}, where);
        PresetSource preset;
        preset.label = text(p, "label", where);
        const std::string named = file + ": the preset '" + preset.label + "'";
        // Labels are compared exactly, so two that differ only in case both pass.
        if (!labels.insert(preset.label).second) throw host::Error(named + " comes twice");
        if (p.contains("comment")) preset.comment = text(p, "comment", named);
        if (!p.contains("settings") || !p["settings"].is_object())
            throw host::Error(named + ": 'settings' must be an object");
        // ordered_json keeps the settings in the file's order. A value of true, null, a list or an
        // object is refused.
        for (const auto& [control, value] : p["settings"].items()) {
            // A number as written in the file; a list entry or a number as a text.
            if (value.is_string()) preset.settings.emplace_back(control, value.get<std::string>());
            else if (value.is_number()) preset.settings.emplace_back(control, value.dump());
            else throw host::Error(named + ": the value of '" + control + "' must be a text or a number");
        }
        plugin.presets.push_back(std::move(preset));
    }
    return plugin;
}

}  // namespace bridge
