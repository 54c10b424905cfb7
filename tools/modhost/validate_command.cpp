#include <iostream>

#include <CLI/CLI.hpp>

#include "tools/modhost/commands.h"
#include "tools/modhost/library_search.h"
#include "validate/fresh_process.h"

namespace modhost {

ValidateCommand::ValidateCommand(CLI::App& app) {
    command = app.add_subcommand("validate", "run the battery every module library must pass");
    command->add_option("LIB", target, "a library's path or a deliverable's name")->required();
    command->add_option("--seed", options.seed, "seed of the random checks (default 1)");
    command->add_option("--seconds", options.seconds, "time for the random automation (default 2)");
    command->add_option("--timeout", options.timeoutSeconds, "seconds after which a check counts as hung");
}

bool ValidateCommand::chosen() const { return command->parsed(); }

int ValidateCommand::run(const std::string& librarySearchPath) const {
    const std::string library = findLibraryOrRefuse(target, librarySearchPath);
    validate::ValidateOptions withFresh = options;
    withFresh.freshFingerprint = [library](uint64_t seed, double timeoutSeconds) {
        return validate::runThisProgram({"fingerprint", library, "--seed", std::to_string(seed)}, timeoutSeconds);
    };
    return validate::runValidate(library, withFresh, std::cout);
}

}  // namespace modhost
