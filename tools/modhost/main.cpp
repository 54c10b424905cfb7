// modhost: loads module libraries as the host does, shows them, renders them and patches of
// them to audio files with an event log, times their process calls, and runs the validation
// battery on them.
#include <exception>
#include <iostream>
#include <string>

#include <CLI/CLI.hpp>

#include "host/library.h"
#include "host/patch_language/library_search.h"
#include "host/stop_request.h"
#include "tools/modhost/commands.h"

namespace {

// What `modhost` alone prints: the subcommands, each with one example.
constexpr const char* kUsage =
    "usage: modhost SUBCOMMAND ... (modhost SUBCOMMAND --help lists its options)\n"
    "  info LIB [--json]             identity, about text and pins of a library\n"
    "      modhost info vol_add\n"
    "  render TARGET --out FILE ...  a library or a JSON patch to a .wav or .f32 file\n"
    "      modhost render vol_add --pin \"Signal_In=sine:440:5\" --seconds 1 --out x.wav\n"
    "  validate LIB ...              the battery every module library must pass\n"
    "      modhost validate big_delay\n"
    "  bench TARGET... ...           time the process calls of each module\n"
    "      modhost bench multi_osc4 --pin Active=ON\n"
    "LIB is a library's path or a deliverable's name; TARGET a LIB or a PATCH.json.\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << kUsage;
        return 2;
    }
    CLI::App app{"modhost: load, inspect and render the modules as their host does"};
    app.require_subcommand(1);
    bool sem = false;
    app.add_flag("--sem", sem,
                 "drive the modules through their version-3 (SEM) face, as 64-bit SynthEdit does, "
                 "rather than version 2 (a .sem library has only that face)");
    // --sem may also follow the subcommand.
    app.fallthrough();
    modhost::InfoCommand info(app);
    modhost::RenderCommand render(app);
    modhost::ValidateCommand validate(app);
    modhost::BenchCommand bench(app);
    modhost::FingerprintCommand fingerprint(app);

    // CLI11 takes an unknown first word for a missing subcommand ("A subcommand is required"):
    // named here as what it is.
    if (argc > 1 && argv[1][0] != '-') {
        const std::string word = argv[1];
        std::string known;
        bool found = false;
        for (const CLI::App* sub : app.get_subcommands([](const CLI::App* a) { return !a->get_group().empty(); })) {
            known += (known.empty() ? "" : ", ") + sub->get_name();
            found = found || sub->get_name() == word;
        }
        if (!found && word != fingerprint.command->get_name()) {
            std::cerr << "modhost: unknown subcommand '" << word << "' (" << known << ")\n";
            return 2;
        }
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr << "modhost: " << e.what() << "\n";
        return 2;
    }

    // Any refusal (host::Error among them) is one line and exit status 2; a job stopped by
    // SIGINT or SIGTERM leaves nothing it wrote and ends with 128 + the signal.
    if (sem) host::setDefaultInterface(host::Interface::Version3);
    try {
        if (!fingerprint.chosen() && !info.chosen()) host::catchStopSignals();
        const std::string searchPath = patchlang::librarySearchPath(argv[0]);
        if (info.chosen()) return info.run(searchPath);
        if (validate.chosen()) return validate.run(searchPath);
        if (bench.chosen()) return bench.run(searchPath);
        if (fingerprint.chosen()) return fingerprint.run(searchPath);
        return render.run(searchPath);
    } catch (const host::Stopped& e) {
        std::cerr << "modhost: " << e.what() << "\n";
        return e.exitStatus();
    } catch (const std::exception& e) {
        // A failure once a stop was asked (a wait the signal interrupted) is the stop.
        if (const int signal = host::stopSignal()) {
            const host::Stopped stopped(signal);
            std::cerr << "modhost: " << stopped.what() << "\n";
            return stopped.exitStatus();
        }
        std::cerr << "modhost: " << e.what() << "\n";
        return 2;
    }
}
