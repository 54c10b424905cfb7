#include <string>

#include <CLI/CLI.hpp>

#include "host/error.h"
#include "tools/modhost/command_target.h"
#include "tools/modhost/commands.h"

namespace modhost {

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
    PatchDescription description = describeTarget(target, pins, librarySearchPath);
    addResumes(description, resumes);
    renderPatch(description, options);
    return 0;
}

}  // namespace modhost
