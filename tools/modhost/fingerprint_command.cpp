#include <cstdio>
#include <iostream>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include <CLI/CLI.hpp>

#include "host/library.h"
#include "host/patch_language/library_search.h"
#include "tools/modhost/commands.h"
#include "validate/render_checks.h"

namespace modhost {

FingerprintCommand::FingerprintCommand(CLI::App& app) {
    command = app.add_subcommand("fingerprint", "");  // no description: left out of the help
    command->group("");
    command->add_option("LIB", target, "a library's path or a deliverable's name")->required();
    command->add_option("--seed", seed, "seed of the random scenario");
}

bool FingerprintCommand::chosen() const { return command->parsed(); }

int FingerprintCommand::run(const std::string& librarySearchPath) const {
    const auto lib = host::Library::load(patchlang::findLibraryOrRefuse(target, librarySearchPath));
#if defined(_WIN32)
    // Binary, so that Windows writes the lines as they are, without carriage returns.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    std::cout << validate::renderFingerprint(lib, seed);
    std::cout.flush();
    return 0;
}

}  // namespace modhost
