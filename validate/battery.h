// The battery every module library must pass (`modhost validate`) before a host loads it into
// its own process. Each check runs in a child process (where the platform has fork), so that a
// crash or a hang of the module is reported as that check's failure instead of ending the run.
#ifndef VALIDATE_BATTERY_H
#define VALIDATE_BATTERY_H

#include <cstdint>
#include <ostream>
#include <string>

namespace validate {

struct ValidateOptions {
    uint64_t seed = 1;
    // Wall-clock budget of the random-automation check; it runs at least one round. Each round
    // is seeded from (seed, round), so a failing round is reproduced by the same seed.
    double seconds = 2.0;
    // A check that has not answered after this long counts as hung.
    double timeoutSeconds = 600.0;
};

// Writes one "PASS name" or "FAIL name: detail" line per check, then "N passed, M failed".
// Returns 0 when every check passed, 1 otherwise.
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
