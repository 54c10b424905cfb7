#include "tools/modhost/render.h"

#include <filesystem>
#include <fstream>
#include <map>

#include "host/error.h"
#include "tools/modhost/audio_io.h"
#include "tools/modhost/pin_value.h"

namespace modhost {

namespace {

std::shared_ptr<host::Library> loadLibrary(const std::string& nameOrPath, const std::string& baseDir,
                                           const std::string& searchPath) {
    std::string found = host::findLibrary(nameOrPath, searchPath);
    if (found.empty() && !baseDir.empty()) {
        auto candidate = std::filesystem::path(baseDir) / nameOrPath;
        std::error_code ec;
        if (std::filesystem::is_regular_file(candidate, ec)) found = candidate.string();
    }
    if (found.empty())
        throw host::Error("unknown library '" + nameOrPath + "' (not a file, nor a deliverable in " +
                          searchPath + ")");
    return host::Library::load(found);
}

void writeEvents(const std::string& path, const std::vector<host::LogEvent>& events) {
    std::ofstream out(path, std::ios::binary);  // "\n" line ends on every platform
    if (!out) throw host::Error("cannot write '" + path + "'");
    for (const host::LogEvent& e : events) out << host::toJsonLine(e) << '\n';
    out.close();
    if (!out) {
        std::filesystem::remove(path);
        throw host::Error("cannot write '" + path + "'");
    }
}

}  // namespace

host::RenderResult renderPatch(const PatchDescription& description, const RenderOptions& options) {
    const float rate = options.rate.value_or(description.rate.value_or(48000.0f));
    const int32_t block = options.block.value_or(description.block.value_or(64));
    if (!options.out.empty()) checkAudioPath(options.out);

    int64_t samples = 0;
    if (options.samples) samples = *options.samples;
    else if (options.seconds) samples = secondsToClock(*options.seconds, rate);
    else if (description.samples) samples = *description.samples;
    else if (description.seconds) samples = secondsToClock(*description.seconds, rate);
    else samples = secondsToClock("1", rate);
    if (samples < 0) throw host::Error("negative length " + std::to_string(samples));

    host::Host h;
    host::Patch patch(h, rate, block);
    RenderClock clock{rate, samples, description.baseDir};
    std::map<std::string, std::shared_ptr<host::Library>> libraries;
    for (const ModuleDescription& m : description.modules) {
        auto& lib = libraries[m.library];
        if (!lib) lib = loadLibrary(m.library, description.baseDir, options.librarySearchPath);
        // A link pin given "none" is left unwired; every other link pin carries the host's
        // table provider.
        bool unlinked = false;
        for (const auto& pinValue : m.pins) unlinked = unlinked || pinValue.second == "none";
        patch.add(m.name, lib, unlinked ? host::LinkMode::Unwired : host::LinkMode::TableProvider);
    }
    for (const auto& [from, to] : description.wires) patch.wire(from, to);
    for (const ModuleDescription& m : description.modules) {
        host::Instance& instance = patch.module(m.name);
        for (const auto& [pinName, value] : m.pins) {
            const int pin = instance.pinIndex(pinName);
            if (instance.pins()[static_cast<size_t>(pin)].isLink()) {
                if (value != "none") throw host::Error("link pin '" + pinName + "' takes only the value 'none' (unwired)");
                continue;
            }
            instance.setInput(pin, parsePinValue(instance.pins()[static_cast<size_t>(pin)], value, clock));
        }
        for (const std::string& t : m.resume) instance.scheduleResume(secondsToClock(t, rate), 0);
    }
    patch.setNoSleep(options.noSleep || description.noSleep);

    std::vector<host::OutputRef> outputs;
    if (description.outputs.empty()) {
        outputs = patch.allOutputs();
    } else {
        for (const std::string& o : description.outputs) {
            const size_t colon = o.find(':');
            if (colon == std::string::npos) throw host::Error("output '" + o + "' is not 'module:Pin'");
            host::Instance& m = patch.module(o.substr(0, colon));
            outputs.push_back({m.name(), m.pinIndex(o.substr(colon + 1))});
        }
    }

    host::RenderResult result = patch.render(samples, outputs);
    if (!options.out.empty()) writeAudio(options.out, result.channels, rate);
    if (!options.events.empty()) {
        try {
            writeEvents(options.events, result.events);
        } catch (...) {
            if (!options.out.empty()) std::filesystem::remove(options.out);
            throw;
        }
    }
    return result;
}

}  // namespace modhost
