// The subcommands of modhost. Each adds itself to the command line with its options and help
// texts, and runs when it was the one chosen: bad input throws host::Error (one line, exit
// status 2 from main), anything else returns the exit status.
#ifndef TOOLS_MODHOST_COMMANDS_H
#define TOOLS_MODHOST_COMMANDS_H

#include <cstdint>
#include <string>
#include <vector>

#include "host/offline/render.h"
#include "tools/modhost/render_settings.h"
#include "validate/battery.h"

namespace CLI {
class App;
}

namespace modhost {

// `modhost info LIB [--json]`: identity, about text and pins.
struct InfoCommand {
    explicit InfoCommand(CLI::App& app);
    bool chosen() const;
    int run(const std::string& librarySearchPath) const;

    CLI::App* command = nullptr;
    std::string target;
    bool json = false;
};

// `modhost render TARGET [options]`: a library or a JSON patch to an audio file.
struct RenderCommand {
    explicit RenderCommand(CLI::App& app);
    bool chosen() const;
    int run(const std::string& librarySearchPath);

    CLI::App* command = nullptr;
    std::string target;
    RenderSettings settings;
    patchlang::RenderOptions options;  // --out and --events; the rest from settings
    std::vector<std::string> resumes;
};

// `modhost bench TARGET... [options]`: each library or JSON patch rendered in-process with its
// process calls timed, one report each.
struct BenchCommand {
    explicit BenchCommand(CLI::App& app);
    bool chosen() const;
    int run(const std::string& librarySearchPath);

    CLI::App* command = nullptr;
    std::vector<std::string> targets;
    RenderSettings settings;
    bool json = false;
};

// `modhost validate LIB [--seed N] [--seconds S] [--timeout S]`: the battery. Its determinism
// check starts modhost again (`modhost fingerprint`) for each of its two renders.
struct ValidateCommand {
    explicit ValidateCommand(CLI::App& app);
    bool chosen() const;
    int run(const std::string& librarySearchPath) const;

    CLI::App* command = nullptr;
    std::string target;
    validate::ValidateOptions options;
};

// `modhost fingerprint LIB --seed N` (not in the help): what the determinism check compares,
// printed by a fresh process of modhost that the check starts.
struct FingerprintCommand {
    explicit FingerprintCommand(CLI::App& app);
    bool chosen() const;
    int run(const std::string& librarySearchPath) const;

    CLI::App* command = nullptr;
    std::string target;
    uint64_t seed = 1;
};

}  // namespace modhost

#endif
