#include <iostream>
#include <string>

#include <CLI/CLI.hpp>

#include "host/error.h"
#include "tools/modhost/bench.h"
#include "tools/modhost/command_target.h"
#include "tools/modhost/commands.h"

namespace modhost {

BenchCommand::BenchCommand(CLI::App& app) {
    command = app.add_subcommand("bench", "time the process calls of a library or of each module of a JSON patch");
    command->add_option("TARGET", targets, "libraries (path or deliverable name) or PATCH.json files, each timed alone")
        ->required();
    command->add_option("--pin", pins, "\"NAME=VALUE\", or \"MODULE:PIN=VALUE\" in a patch");
    command->add_option("--rate", rate, "sample rate in Hz (default: the patch's, else 48000)");
    command->add_option("--block", block, "block size in samples (default: the patch's, else 64)");
    auto* secondsOpt = command->add_option("--seconds", seconds, "length in seconds (default: the patch's, else 1)");
    auto* samplesOpt = command->add_option("--samples", samples, "length in samples");
    secondsOpt->excludes(samplesOpt);
    command->add_flag("--no-sleep", options.noSleep, "keep calling modules that asked to sleep");
    command->add_flag("--json", json, "one line of JSON per target");
}

bool BenchCommand::chosen() const { return command->parsed(); }

int BenchCommand::run(const std::string& librarySearchPath) {
    options.librarySearchPath = librarySearchPath;
    if (command->count("--rate")) {
        if (!(rate >= 1 && rate <= 768000)) throw host::Error("sample rate " + std::to_string(rate) + " is outside 1..768000");
        options.rate = static_cast<float>(rate);
    }
    if (command->count("--block")) options.block = block;
    if (!seconds.empty()) options.seconds = seconds;
    if (command->count("--samples")) {
        if (samples < 0) throw host::Error("negative length " + std::to_string(samples));
        options.samples = samples;
    }
    for (const std::string& target : targets) {
        const BenchReport report = benchPatch(target, describeTarget(target, pins, librarySearchPath), options);
        if (json) printBenchJson(report, std::cout);
        else printBench(report, std::cout);
        std::cout.flush();
    }
    return 0;
}

}  // namespace modhost
