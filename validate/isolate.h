// Runs one piece of work in a child process, so that a crash, a sanitizer abort or a hang of
// the module under test becomes a reported result instead of the end of the validator.
#ifndef VALIDATE_ISOLATE_H
#define VALIDATE_ISOLATE_H

#include <functional>
#include <string>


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

// The line for a child process ended for taking too long.
std::string hungText(double timeoutSeconds);

#if !defined(_WIN32)
// A child process and what became of it.
struct ChildOutcome {
    std::string failure;   // not empty: no child ran (no pipe, no fork), and why
    std::string received;  // what it wrote to its end of the pipe
    int status = 0;        // its wait status
    bool hung() const;     // its alarm ended it
};

// Forks a child whose alarm ends it after timeoutSeconds (at least 1 s; an alarm survives an
// exec) and runs `inChild` there with the write end of a pipe; `inChild` must end the child
// (_exit or exec), else it exits 127. Reads the pipe until the child closes it, then waits.
ChildOutcome runChild(double timeoutSeconds, const std::function<void(int writeEnd)>& inChild);
#endif

}  // namespace validate

#endif
