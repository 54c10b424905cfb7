#include <iostream>
#include <string>

#include <CLI/CLI.hpp>

#include "host/error.h"
#include "host/offline/audio_io.h"
#include "host/offline/progress.h"
#include "host/stop_request.h"
#include "tools/modhost/command_target.h"
#include "tools/modhost/commands.h"

namespace modhost {

RenderCommand::RenderCommand(CLI::App& app) {
    command = app.add_subcommand("render", "render a library or a JSON patch to an audio file");
    command->add_option("TARGET", target, "a library (path or deliverable name) or PATCH.json")->required();
    settings.declare(command);
    command->add_option("--out", options.out, "output file: .wav (32-bit float) or .f32 (raw, interleaved)");
    command->add_option("--events", options.events, "event log, JSON Lines");
    command->add_option("--resume", resumes, "send a resume notification at SECONDS ([MODULE@]SECONDS)");
}

bool RenderCommand::chosen() const { return command->parsed(); }

int RenderCommand::run(const std::string& librarySearchPath) {
    options.librarySearchPath = librarySearchPath;
    settings.apply(command, options);
    // A render that writes nothing would be work lost with a success status.
    if (!command->count("--out") && !command->count("--events"))
        throw host::Error("render writes nowhere: give --out FILE (.wav or .f32), --events FILE, or both");
    // The exact tool renders what it is given, and says what a module does not take as given.
    options.warn = [](const std::string& line) { std::cerr << "modhost: warning: " << line << "\n"; };
    // An empty name given is no file: refused, not taken for "no file".
    if (command->count("--out")) offline::checkAudioPath(options.out);
    if (command->count("--events") && options.events.empty()) throw host::Error("the event log's name is empty");
    patchlang::PatchDescription description = describeTarget(target, settings.pins, librarySearchPath);
    addResumes(description, resumes);
    offline::RenderSummary summary;
    try {
        summary = offline::renderPatch(description, options);
    } catch (const std::exception&) {
        // A failure once a stop was asked (a read the signal interrupted) is the stop.
        if (host::stopSignal() == 0) throw;
        std::string files = options.out;
        if (!options.events.empty()) files += (files.empty() ? "" : " and ") + options.events;
        throw host::Stopped(host::stopSignal(), files + " not written");
    }
    // As sox does: what was written, on the terminal only, so that what a script reads stays clean.
    if (offline::stderrIsTerminal()) std::cerr << offline::summaryLine(summary) << "\n";
    return 0;
}

}  // namespace modhost
