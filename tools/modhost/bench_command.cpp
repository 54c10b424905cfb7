/*
 * Declares the bench subcommand and, when it was chosen, times its targets one after another. The
 * constructor binds the command line to the members, so run must come after parsing. Each target
 * is described as a patch, benchmarked with the shared options and printed before the next begins.
 */
#include <iostream>
#include <string>

#include <CLI/CLI.hpp>

#include "host/offline/bench.h"
#include "tools/modhost/command_target.h"
#include "tools/modhost/commands.h"

namespace modhost {

BenchCommand::BenchCommand(CLI::App& app) {
    command = app.add_subcommand("bench", "time the process calls of a library or of each module of a JSON patch");
    command->add_option("TARGET", targets, "libraries (path or deliverable name) or PATCH.json files, each timed alone")
        ->required();
    settings.declare(command);
    command->add_flag("--json", json, "one line of JSON per target");
}

bool BenchCommand::chosen() const { return command->parsed(); }

int BenchCommand::run(const std::string& librarySearchPath) {
    patchlang::RenderOptions options;
    options.librarySearchPath = librarySearchPath;
    settings.apply(command, options);
    for (const std::string& target : targets) {
        const offline::BenchReport report =
            offline::benchPatch(target, describeTarget(target, settings.pins, librarySearchPath), options);
        if (json) offline::printBenchJson(report, std::cout);
        else offline::printBench(report, std::cout);
        // Shows a finished report at once, also through a pipe, while the next target is still
        // running.
        std::cout.flush();
    }
    return 0;
}

}  // namespace modhost
