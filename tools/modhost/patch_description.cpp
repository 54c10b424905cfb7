/*
 * Turns a JSON patch file into a PatchDescription, or throws a host::Error that names the file.
 * loadPatchFile parses the whole text first, then reads the top-level settings, the modules, the
 * wires and the outputs in turn, using refuseUnknownKeys on the objects and valueText on values
 * that may be text or number. Pin values and wire ends stay plain text here; nothing checks that
 * the modules or pins they name exist.
 */
#include "tools/modhost/patch_description.h"

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>

#include <nlohmann/json.hpp>

#include "host/error.h"

namespace modhost {

namespace {

// 17 significant digits let the text read back as the same double: 5 becomes "5" and 0.1 becomes
// "0.10000000000000001". Booleans, null, arrays and objects are refused.
std::string valueText(const nlohmann::ordered_json& v, const std::string& where) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number()) {
        std::ostringstream s;
        s.precision(17);
        s << v.get<double>();
        return s.str();
    }
    throw host::Error(where + ": a pin value must be a string or a number");
}

// Makes a misspelt key an error instead of a setting that is silently ignored. A new key in the
// format must be added to the list at the call, or patches that use it are refused.
void refuseUnknownKeys(const nlohmann::ordered_json& object, std::initializer_list<const char*> known,
                       const std::string& where) {
    for (auto& [key, value] : object.items()) {
        bool found = false;
        for (const char* k : known) found = found || key == k;
        if (found) continue;
        std::string list;
        for (const char* k : known) list += std::string(list.empty() ? "" : ", ") + k;
        throw host::Error(where + ": unknown key \"" + key + "\" (known: " + list + ")");
    }
}

}  // namespace

PatchDescription loadPatchFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw host::Error("cannot read patch '" + path + "'");
    // The ordered kind of JSON object keeps the file's order, so modules and pins reach the
    // description as they were written, not sorted by name.
    nlohmann::ordered_json j;
    try {
        j = nlohmann::ordered_json::parse(in);
    } catch (const nlohmann::json::exception& e) {
        throw host::Error("patch '" + path + "' is not valid JSON: " + e.what());
    }
    const std::string where = "patch '" + path + "'";
    try {
        if (!j.is_object()) throw host::Error(where + " is not a JSON object");
        // "bench" holds a benchmark scenario's own settings (bench/scenarios/): the benchmarks
        // read it, a render plays the patch as it is.
        refuseUnknownKeys(j, {"description", "rate", "block", "seconds", "samples", "no_sleep", "modules", "wires", "outputs",
                              "bench"},
                          where);
        PatchDescription description;
        if (j.contains("description") && !j.at("description").is_string())
            throw host::Error(where + ": \"description\" must be a string");
        // Empty when the path is a bare file name.
        description.baseDir = std::filesystem::path(path).parent_path().string();
        if (j.contains("rate")) description.rate = j.at("rate").get<float>();
        if (j.contains("block")) description.block = j.at("block").get<int32_t>();
        // Kept as text, so that 1.5 and "1.5" are both accepted.
        if (j.contains("seconds")) description.seconds = valueText(j.at("seconds"), where);
        if (j.contains("samples")) description.samples = j.at("samples").get<int64_t>();
        if (j.contains("no_sleep")) description.noSleep = j.at("no_sleep").get<bool>();
        // An empty object counts as missing, so a description that is returned has at least one
        // module.
        if (!j.contains("modules") || !j.at("modules").is_object() || j.at("modules").empty())
            throw host::Error(where + " has no \"modules\" object");
        for (auto& [name, m] : j.at("modules").items()) {
            ModuleDescription ms;
            ms.name = name;
            if (!m.is_object()) throw host::Error(where + ": module '" + name + "' is not a JSON object");
            refuseUnknownKeys(m, {"library", "pins", "resume"}, where + ", module '" + name + "'");
            if (!m.contains("library")) throw host::Error(where + ": module '" + name + "' names no \"library\"");
            ms.library = m.at("library").get<std::string>();
            if (m.contains("pins"))
                for (auto& [pin, v] : m.at("pins").items())
                    ms.pins.emplace_back(pin, valueText(v, where + ", module '" + name + "'"));
            if (m.contains("resume"))
                for (auto& t : m.at("resume")) ms.resume.push_back(valueText(t, where));
            description.modules.push_back(std::move(ms));
        }
        if (j.contains("wires"))
            for (auto& w : j.at("wires")) {
                if (!w.is_object() || !w.contains("from") || !w.contains("to"))
                    throw host::Error(where + ": a wire needs \"from\" and \"to\"");
                refuseUnknownKeys(w, {"from", "to"}, where + ", a wire");
                description.wires.emplace_back(w.at("from").get<std::string>(), w.at("to").get<std::string>());
            }
        if (j.contains("outputs"))
            for (auto& o : j.at("outputs")) description.outputs.push_back(o.get<std::string>());
        return description;
    } catch (const nlohmann::json::exception& e) {
        // A value of the wrong type, such as "rate": "fast", ends up here and gets the patch's
        // name put in front. The host::Errors thrown above already carry it and pass by this
        // handler.
        throw host::Error(where + ": " + e.what());
    }
}

}  // namespace modhost
