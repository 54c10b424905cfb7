#include "host/stop_request.h"

#include <csignal>

namespace host {

namespace {

volatile std::sig_atomic_t requested = 0;

// Only records the signal: nothing else is safe in a signal handler.
extern "C" void recordStop(int signal) { requested = signal; }

std::string signalName(int signal) {
    if (signal == SIGINT) return "SIGINT";
    if (signal == SIGTERM) return "SIGTERM";
    return "signal " + std::to_string(signal);
}

}  // namespace

void catchStopSignals() {
#if defined(_WIN32)
    // The C runtime calls the handler on a thread of its own, with the disposition reset.
    std::signal(SIGINT, recordStop);
    std::signal(SIGTERM, recordStop);
#else
    struct sigaction action {};
    action.sa_handler = recordStop;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a wait for a child process returns, so that the validator ends its child
    // at once. SA_RESETHAND: the second signal ends the program.
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
#endif
}

int stopSignal() { return requested; }

Stopped::Stopped(int signal, const std::string& detail)
    : std::runtime_error("stopped by " + signalName(signal) + (detail.empty() ? "" : ": " + detail)), signal_(signal) {}

}  // namespace host
