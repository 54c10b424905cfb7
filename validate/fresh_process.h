// Runs this program again, as a new process with the given arguments, and collects what it
// writes to its standard output: how the battery compares renders of fresh processes where it
// cannot fork (Windows), and how modhost does it everywhere.
#ifndef VALIDATE_FRESH_PROCESS_H
#define VALIDATE_FRESH_PROCESS_H

#include <string>
#include <vector>

#include "validate/isolate.h"

namespace validate {

// `completed` when the process exited with status 0 within the timeout; `text` its standard
// output, or why it failed. Its standard error goes where this program's goes.
IsolatedResult runThisProgram(const std::vector<std::string>& arguments, double timeoutSeconds);

}  // namespace validate

#endif
