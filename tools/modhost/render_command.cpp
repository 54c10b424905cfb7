#include <filesystem>
#include <string>

#include <CLI/CLI.hpp>

#include "host/error.h"
#include "tools/modhost/commands.h"
#include "tools/modhost/library_search.h"
#include "tools/modhost/patch_description.h"
#include "tools/modhost/pin_value.h"

namespace modhost {

namespace {

bool isPatchFile(const std::string& target) {
    return std::filesystem::path(target).extension() == ".json";
}

// A patch file, with each "MODULE:PIN=VALUE" of the command line added to its module.
PatchDescription patchFromFile(const std::string& path, const std::vector<std::string>& pins) {
    PatchDescription description = loadPatchFile(path);
    for (const std::string& p : pins) {
        auto [name, value] = splitPinAssignment(p);
        const size_t colon = name.find(':');
        if (colon == std::string::npos) throw host::Error("in a patch, --pin takes \"MODULE:PIN=VALUE\"");
        bool found = false;
        for (auto& m : description.modules)
            if (m.name == name.substr(0, colon)) {
                m.pins.emplace_back(name.substr(colon + 1), value);
                found = true;
            }
        if (!found) throw host::Error("no module named '" + name.substr(0, colon) + "' in the patch");
    }
    return description;
}

// One library, named after its file, with each "NAME=VALUE" of the command line.
PatchDescription patchOfOne(const std::string& target, const std::vector<std::string>& pins,
                            const std::string& librarySearchPath) {
    const std::string found = findLibraryOrRefuse(target, librarySearchPath);
    ModuleDescription m;
    m.library = found;
    m.name = std::filesystem::path(found).stem().string();
    for (const std::string& p : pins) m.pins.push_back(splitPinAssignment(p));
    PatchDescription description;
    description.modules.push_back(m);
    return description;
}

// "[MODULE@]SECONDS": a resume notification for that module, or for every module.
void addResumes(PatchDescription& description, const std::vector<std::string>& resumes) {
    for (const std::string& r : resumes) {
        const size_t at = r.find('@');
        for (auto& m : description.modules)
            if (at == std::string::npos || m.name == r.substr(0, at))
                m.resume.push_back(at == std::string::npos ? r : r.substr(at + 1));
    }
}

}  // namespace

RenderCommand::RenderCommand(CLI::App& app) {
    command = app.add_subcommand("render", "render a library or a JSON patch to an audio file");
    command->add_option("TARGET", target, "a library (path or deliverable name) or PATCH.json")->required();
    command->add_option("--pin", pins, "\"NAME=VALUE\" (NAME may be #INDEX)");
    command->add_option("--rate", rate, "sample rate in Hz (default 48000)");
    command->add_option("--block", block, "block size in samples (default 64)");
    auto* secondsOpt = command->add_option("--seconds", seconds, "length in seconds (default 1)");
    auto* samplesOpt = command->add_option("--samples", samples, "length in samples");
    secondsOpt->excludes(samplesOpt);
    command->add_option("--out", options.out, "output file: .wav (32-bit float) or .f32 (raw, interleaved)");
    command->add_option("--events", options.events, "event log, JSON Lines");
    command->add_flag("--no-sleep", options.noSleep, "keep calling modules that asked to sleep");
    command->add_option("--resume", resumes, "send a resume notification at SECONDS ([MODULE@]SECONDS)");
}

bool RenderCommand::chosen() const { return command->parsed(); }

int RenderCommand::run(const std::string& librarySearchPath) {
    options.librarySearchPath = librarySearchPath;
    if (rate != 0) options.rate = static_cast<float>(rate);
    if (command->count("--rate") && !(rate >= 1 && rate <= 768000))
        throw host::Error("sample rate " + std::to_string(rate) + " is outside 1..768000");
    if (command->count("--block")) options.block = block;
    if (!seconds.empty()) options.seconds = seconds;
    if (command->count("--samples")) {
        if (samples < 0) throw host::Error("negative length " + std::to_string(samples));
        options.samples = samples;
    }
    PatchDescription description =
        isPatchFile(target) ? patchFromFile(target, pins) : patchOfOne(target, pins, librarySearchPath);
    addResumes(description, resumes);
    renderPatch(description, options);
    return 0;
}

}  // namespace modhost
