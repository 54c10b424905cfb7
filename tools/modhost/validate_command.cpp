/*
 * Runs the validation battery on one library and returns its result as the exit status. run checks
 * the two durations before it looks for the library, then adds to a copy of the parsed options a
 * progress display and a way to get a fingerprint from another run of this program.
 */
#include <iostream>

#include <CLI/CLI.hpp>

#include "host/error.h"
#include "host/offline/progress.h"
#include "host/patch_language/library_search.h"
#include "host/pin_text.h"
#include "tools/modhost/commands.h"
#include "validate/fresh_process.h"

namespace modhost {

namespace {

// The longest --seconds or --timeout: a day, the longest soak of the battery anyone waits
// for; past it (--seconds 1e9) the run would go on until stopped.
constexpr double kLongestSeconds = 86400;

// Written as a negated condition so that NaN, which fails both comparisons, is refused too. 0 is
// refused and 86400 accepted.
void requireDuration(const char* option, double seconds) {
    if (!(seconds > 0 && seconds <= kLongestSeconds))
        throw host::Error(std::string(option) + " " + host::numberText(seconds) +
                          " is not a time above 0 and at most " + host::numberText(kLongestSeconds) + " s (a day)");
}

// The battery's progress on modhost's line.
class ProgressLine : public validate::ProgressReport {
public:
    void show(double fraction, double secondsLeft) override { line_.show(fraction, secondsLeft); }
    void clear() override { line_.clear(); }

private:
    offline::Progress line_;
};

}  // namespace

ValidateCommand::ValidateCommand(CLI::App& app) {
    command = app.add_subcommand("validate", "run the battery every module library must pass");
    command->add_option("LIB", target, "a library's path or a deliverable's name")->required();
    command->add_option("--seed", options.seed, "seed of the random checks (default 1)");
    command->add_option("--seconds", options.seconds, "time for the random automation (default 2, at most a day)");
    command->add_option("--timeout", options.timeoutSeconds, "seconds after which a check counts as hung (at most a day)");
}

bool ValidateCommand::chosen() const { return command->parsed(); }

int ValidateCommand::run(const std::string& librarySearchPath) const {
    requireDuration("--seconds", options.seconds);
    requireDuration("--timeout", options.timeoutSeconds);
    const std::string library = patchlang::findLibraryOrRefuse(target, librarySearchPath);
    ProgressLine progress;
    // run is const, so the additions go into a copy. It holds a pointer to the local progress,
    // which therefore must outlive the runValidate call.
    validate::ValidateOptions withFresh = options;
    withFresh.progress = &progress;
    // The arguments must match what FingerprintCommand declares. The library is passed as the path
    // already found, so the new run does not search by name again.
    withFresh.freshFingerprint = [library](uint64_t seed, double timeoutSeconds) {
        return validate::runThisProgram({"fingerprint", library, "--seed", std::to_string(seed)}, timeoutSeconds);
    };
    return validate::runValidate(library, withFresh, std::cout);
}

}  // namespace modhost
