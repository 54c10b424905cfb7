/*
 * Runs the info subcommand: the constructor registers it with CLI11, and once the command line is
 * parsed, run finds the library, loads it and prints its description to standard output.
 */
#include <iostream>

#include <CLI/CLI.hpp>

#include "host/error.h"
#include "host/library.h"
#include "host/library_info.h"
#include "host/patch_language/library_search.h"
#include "tools/modhost/command_target.h"
#include "tools/modhost/commands.h"

namespace modhost {

// CLI11 fills target and json through references during the parse, so this object must not move or
// end before then.
InfoCommand::InfoCommand(CLI::App& app) {
    command = app.add_subcommand("info", "identity, about text and pins of a library");
    command->add_option("LIB", target, "a library's path or a deliverable's name")->required();
    command->add_flag("--json", json, "print JSON");
}

bool InfoCommand::chosen() const { return command->parsed(); }

int InfoCommand::run(const std::string& librarySearchPath) const {
    // Tested before the library search, so a patch file gets this advice and not a search error.
    if (isPatchFile(target))
        throw host::Error("'" + target + "' names a patch file: info takes a library (a path or a deliverable's name, "
                          "such as one a module of the patch names); render and bench take patches");
    host::printInfo(host::Library::load(patchlang::findLibraryOrRefuse(target, librarySearchPath)), json, std::cout);
    return 0;
}

}  // namespace modhost
