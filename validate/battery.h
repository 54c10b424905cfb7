// The battery every module library must pass (`modhost validate`) before a host loads it into
// its own process. Each check runs in a child process (where the platform has fork), so that a
// crash or a hang of the module is reported as that check's failure instead of ending the run.
#ifndef VALIDATE_BATTERY_H
#define VALIDATE_BATTERY_H

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "validate/isolate.h"

namespace validate {

// Renders the determinism fingerprint of the random scenario of `seed` (renderFingerprint in
// validate/render_checks.h) in a new process, within `timeoutSeconds`.
using FreshFingerprint = std::function<IsolatedResult(uint64_t seed, double timeoutSeconds)>;

// Told between checks how far the battery has come: modhost's progress line on a terminal.
class ProgressReport {
public:
    virtual ~ProgressReport() = default;
    // Before a check: the share of the checks done, and the seconds expected to be left
    // (negative while there is nothing to expect from).
    virtual void show(double fraction, double secondsLeft) = 0;
    // After a check, before its line is written.
    virtual void clear() = 0;
};

struct ValidateOptions {
    uint64_t seed = 1;
    // Wall-clock budget of the random-automation check; it runs at least one round. Each round
    // is seeded from (seed, round), so a failing round is reproduced by the same seed.
    double seconds = 2.0;
    // A check that has not answered after this long counts as hung.
    double timeoutSeconds = 600.0;
    // How the determinism check starts fresh processes; unset: it forks where it can (the
    // validator itself never renders), and is skipped where it cannot.
    FreshFingerprint freshFingerprint;
    // Null: nothing is told.
    ProgressReport* progress = nullptr;
};

// Writes one "PASS name", "FAIL name: detail" or "SKIP name: why" line per check (a check
// skipped is one this program or platform cannot make), then "N passed, M failed" and, when
// some were skipped, ", K skipped". Returns 0 when no check failed, 1 otherwise.
int runValidate(const std::string& libraryPath, const ValidateOptions& options, std::ostream& out);

inline int runValidate(const std::string& libraryPath, uint64_t seed, double seconds,
                       std::ostream& out) {
    ValidateOptions options;
    options.seed = seed;
    options.seconds = seconds;
    return runValidate(libraryPath, options, out);
}

}  // namespace validate

#endif
