#include "host/patch_language/patch_description.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <set>

#include <nlohmann/json.hpp>

#include "host/error.h"
#include "host/patch_language/pin_value.h"
#include "host/pin_text.h"

namespace patchlang {

namespace {

using Json = nlohmann::ordered_json;

// A value written as a JSON string or number, as text; a number as the shortest text that
// reads back as it, so that the pin gets exactly the value written.
std::string valueText(const Json& v, const std::string& what) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number()) return host::numberText(v.get<double>());
    throw host::Error(what + " must be a string or a number");
}

std::string textOf(const Json& v, const std::string& what) {
    if (!v.is_string()) throw host::Error(what + " must be a string");
    return v.get<std::string>();
}

// A whole number from lo to hi (JSON does not tell 64 from 64.0; 64.5 is refused).
int64_t wholeOf(const Json& v, double lo, double hi, const std::string& what) {
    if (!v.is_number()) throw host::Error(what + " must be a number");
    const double d = v.get<double>();
    if (!(d >= lo && d <= hi && d == std::floor(d)))
        throw host::Error(what + " is " + host::numberText(d) + ", not a whole number from " + host::numberText(lo) +
                          " to " + host::numberText(hi));
    return static_cast<int64_t>(d);
}

const Json& objectOf(const Json& v, const std::string& what) {
    if (!v.is_object()) throw host::Error(what + " must be a JSON object");
    return v;
}

const Json& arrayOf(const Json& v, const std::string& what) {
    if (!v.is_array()) throw host::Error(what + " must be a JSON array");
    return v;
}

void refuseUnknownKeys(const Json& object, std::initializer_list<const char*> known, const std::string& where) {
    for (auto& [key, value] : object.items()) {
        bool found = false;
        for (const char* k : known) found = found || key == k;
        if (found) continue;
        std::string list;
        for (const char* k : known) list += std::string(list.empty() ? "" : ", ") + k;
        throw host::Error(where + ": unknown key \"" + key + "\" (known: " + list + ")");
    }
}

// JSON lets an object give a key twice, the last one counting: a patch refuses it, since one
// of the two values was not meant. `where` names the file.
Json parseRefusingRepeatedKeys(std::istream& in, const std::string& where) {
    struct Open {
        std::string name;  // the key the object stands under, "" for the top one
        std::set<std::string> keys;
    };
    std::vector<Open> open;
    std::string lastKey;  // the key whose value is being read
    auto watch = [&](int, Json::parse_event_t event, Json& parsed) {
        if (event == Json::parse_event_t::object_start) {
            open.push_back({open.empty() ? "" : lastKey, {}});
        } else if (event == Json::parse_event_t::object_end) {
            open.pop_back();
        } else if (event == Json::parse_event_t::key) {
            lastKey = parsed.get<std::string>();
            if (!open.back().keys.insert(lastKey).second)
                throw host::Error(where + ": key \"" + lastKey + "\" is given twice in " +
                                  (open.back().name.empty() ? "the patch's top object" : "\"" + open.back().name + "\""));
        }
        return true;
    };
    try {
        return Json::parse(in, watch);
    } catch (const nlohmann::json::exception& e) {
        throw host::Error(where + " is not valid JSON: " + e.what());
    }
}

}  // namespace

PatchDescription loadPatchFile(const std::string& path) {
    // A file that is not there, a folder and one that cannot be read are three faults.
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status)) throw host::Error("no patch file '" + path + "': no such file");
    if (std::filesystem::is_directory(status)) throw host::Error("'" + path + "' is a folder, not a patch file");
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw host::Error("cannot read patch '" + path + "'" + (errno != 0 ? std::string(": ") + std::strerror(errno) : ""));
    const std::string where = "patch '" + path + "'";
    const Json j = parseRefusingRepeatedKeys(in, where);
    objectOf(j, where);
    // "bench" holds a benchmark scenario's own settings (bench/scenarios/): the benchmarks read
    // it, a render plays the patch as it is.
    refuseUnknownKeys(j, {"description", "rate", "block", "seconds", "samples", "no_sleep", "modules", "wires", "outputs",
                          "bench"},
                      where);
    auto key = [&](const char* k) { return where + ": \"" + k + "\""; };
    PatchDescription description;
    if (j.contains("description")) textOf(j.at("description"), key("description"));
    description.baseDir = std::filesystem::path(path).parent_path().string();
    // The rate as written: the render refuses what is no sample rate (host/sample_rate.h).
    if (j.contains("rate")) {
        if (!j.at("rate").is_number()) throw host::Error(key("rate") + " must be a number");
        description.rate = j.at("rate").get<double>();
    }
    if (j.contains("block")) description.block = static_cast<int32_t>(wholeOf(j.at("block"), 1, 8192, key("block")));
    if (j.contains("seconds")) description.seconds = valueText(j.at("seconds"), key("seconds"));
    if (j.contains("samples"))
        description.samples = wholeOf(j.at("samples"), 0, static_cast<double>(kLongestRenderSamples), key("samples"));
    if (j.contains("no_sleep")) {
        if (!j.at("no_sleep").is_boolean()) throw host::Error(key("no_sleep") + " must be true or false");
        description.noSleep = j.at("no_sleep").get<bool>();
    }
    if (!j.contains("modules") || !j.at("modules").is_object() || j.at("modules").empty())
        throw host::Error(where + " has no \"modules\" object");
    for (auto& [name, m] : j.at("modules").items()) {
        const std::string module = where + ", module '" + name + "'";
        ModuleDescription ms;
        ms.name = name;
        objectOf(m, module);
        refuseUnknownKeys(m, {"library", "pins", "resume"}, module);
        if (!m.contains("library")) throw host::Error(module + " names no \"library\"");
        ms.library = textOf(m.at("library"), module + ": \"library\"");
        if (m.contains("pins"))
            for (auto& [pin, v] : objectOf(m.at("pins"), module + ": \"pins\"").items())
                ms.pins.emplace_back(pin, valueText(v, module + ": the value of pin '" + pin + "'"));
        if (m.contains("resume"))
            for (auto& t : arrayOf(m.at("resume"), module + ": \"resume\""))
                ms.resume.push_back(valueText(t, module + ": a resume time"));
        description.modules.push_back(std::move(ms));
    }
    if (j.contains("wires"))
        for (auto& w : arrayOf(j.at("wires"), key("wires"))) {
            if (!w.is_object() || !w.contains("from") || !w.contains("to"))
                throw host::Error(where + ": a wire needs \"from\" and \"to\"");
            refuseUnknownKeys(w, {"from", "to"}, where + ", a wire");
            description.wires.emplace_back(textOf(w.at("from"), where + ": a wire's \"from\""),
                                           textOf(w.at("to"), where + ": a wire's \"to\""));
        }
    if (j.contains("outputs")) {
        // Left out, every output is written; given, it must name some.
        if (arrayOf(j.at("outputs"), key("outputs")).empty())
            throw host::Error(key("outputs") + " is empty: name an output, or leave the key out to write every output");
        for (auto& o : j.at("outputs")) description.outputs.push_back(textOf(o, where + ": an output"));
    }
    return description;
}

}  // namespace patchlang
