// Ctrl-C (SIGINT) and SIGTERM taken as a request to stop a long job (a render, a benchmark,
// the validator's battery) cleanly: the handler only records the signal, and the job looks
// between its steps (a render after each block), removes what it wrote and ends with exit
// status 128 + the signal (130, 143), as a shell reports a program the signal ended.
#ifndef HOST_STOP_REQUEST_H
#define HOST_STOP_REQUEST_H

#include <stdexcept>
#include <string>

namespace host {

// From now on SIGINT and SIGTERM record a stop request instead of ending the program. The
// first one only: a second one ends it as the signal does by default (a job stuck inside a
// module still yields to a second Ctrl-C).
void catchStopSignals();

// 0 while nothing asked to stop, else the number of the signal that did.
int stopSignal();

// What a job throws when it stopped on request, leaving nothing it wrote behind.
class Stopped : public std::runtime_error {
public:
    // "stopped by SIGINT", and ": DETAIL" when given (what was not written, say).
    explicit Stopped(int signal, const std::string& detail = "");
    int signal() const { return signal_; }
    // 128 + the signal.
    int exitStatus() const { return 128 + signal_; }

private:
    int signal_;
};

// Throws Stopped when a stop was asked.
inline void throwIfStopRequested() {
    if (const int s = stopSignal()) throw Stopped(s);
}

}  // namespace host

#endif
