// Runs one piece of work in a child process, so that a crash, a sanitizer abort or a hang of
// the module under test becomes a reported result instead of the end of the validator.
#ifndef VALIDATE_ISOLATE_H
#define VALIDATE_ISOLATE_H

#include <functional>
#include <string>

#if !defined(_WIN32)
#include <sys/types.h>
#endif

namespace validate {

struct IsolatedResult {
    bool completed = false;  // the work returned normally (no crash, no hang, no leak)
    std::string text;        // what the work returned, or why it did not complete
};

// `heapFill`: where the C library can, freshly allocated and freed heap memory is filled with
// this byte in the child, so that two runs with different bytes expose reads of
// uninitialised memory (0: leave the heap alone).
IsolatedResult runIsolated(const std::function<std::string()>& work, double timeoutSeconds,
                           int heapFill = 0);

#if !defined(_WIN32)
// What a child wrote to `fd` until it closed it (read through interruptions), and then its
// wait status; closes `fd`.
struct ChildOutcome {
    std::string received;
    int status = 0;
};
ChildOutcome collectChild(int fd, pid_t pid);
#endif

}  // namespace validate

#endif
