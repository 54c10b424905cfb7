#include "validate/isolate.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

#include "host/stop_request.h"

#if !defined(_WIN32)
#include <csignal>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#if !defined(_WIN32)
// Present when the program runs under the leak sanitizer; a weak reference otherwise null.
extern "C" int __lsan_do_recoverable_leak_check() __attribute__((weak));
#endif

namespace validate {

namespace {

// `ok` says that the work came to its end, not that its check passed: a fault returned as text
// leaves it true, an exception makes it false.
std::string runCaught(const std::function<std::string()>& work, bool& ok) {
    try {
        ok = true;
        return work();
    } catch (const std::exception& e) {
        ok = false;
        return std::string("threw: ") + e.what();
    }
}

}  // namespace

// The cast drops fractions, so 2.5 reads as "2 s".
std::string hungText(double timeoutSeconds) {
    return "hung: no result within " + std::to_string(static_cast<int>(timeoutSeconds)) + " s";
}

#if defined(_WIN32)

// No fork: the work runs in this process; a crash ends the validator.
IsolatedResult runIsolated(const std::function<std::string()>& work, double, int) {
    // The timeout and the fill byte have no effect here.
    IsolatedResult r;
    r.text = runCaught(work, r.completed);
    return r;
}

#else

// SIGALRM ends a process that does not handle it, and the wait status keeps that signal's number.
bool ChildOutcome::hung() const { return WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM; }

ChildOutcome runChild(double timeoutSeconds, const std::function<void(int writeEnd)>& inChild) {
    ChildOutcome out;
    // Nothing buffered goes out twice, once from each process.
    std::fflush(stdout);
    std::fflush(stderr);
    int fds[2];
    if (pipe(fds) != 0) {
        out.failure = "cannot make a pipe";
        return out;
    }
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        out.failure = "cannot fork";
        return out;
    }
    if (pid == 0) {
        close(fds[0]);
        // Ctrl-C, which reaches every process of the terminal's group, ends a child at once;
        // the parent (host/stop_request.h) ends one that only it was asked to stop.
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
        alarm(static_cast<unsigned>(timeoutSeconds < 1 ? 1 : timeoutSeconds));
        inChild(fds[1]);
        _exit(127);
    }
    close(fds[1]);
    char buffer[65536];
    for (;;) {
        // Asked to stop (host/stop_request.h): the child goes too. Looked at between waits of
        // a fifth of a second, since the request may come just before a wait begins.
        if (host::stopSignal() != 0) {
            kill(pid, SIGKILL);
            break;
        }
        pollfd ready{fds[0], POLLIN, 0};
        const int polled = poll(&ready, 1, 200);
        if (polled == 0 || (polled < 0 && errno == EINTR)) continue;  // nothing yet, or a signal
        if (polled < 0) break;
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n > 0) {
            out.received.append(buffer, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;
    }
    close(fds[0]);
    while (waitpid(pid, &out.status, 0) < 0 && errno == EINTR) {
    }
    return out;
}

IsolatedResult runIsolated(const std::function<std::string()>& work, double timeoutSeconds,
                           int heapFill) {
    const ChildOutcome child = runChild(timeoutSeconds, [&](int writeEnd) {
#if defined(__GLIBC__)
        // Set after the fork, so the parent's heap keeps its behaviour.
        if (heapFill != 0) mallopt(M_PERTURB, heapFill);
#else
        (void)heapFill;
#endif
        bool ok = false;
        std::string text = runCaught(work, ok);
        // The work's objects are gone by now: whatever is still allocated and unreachable
        // was leaked by the module.
        if (__lsan_do_recoverable_leak_check != nullptr && __lsan_do_recoverable_leak_check() != 0) {
            // A leak overrides a normal return, but the work's own text is kept behind it.
            ok = false;
            text = "memory leaked (see the leak sanitizer's report above)" + (text.empty() ? "" : "; " + text);
        }
        std::string message = (ok ? "OK\n" : "NO\n") + text;
        const char* p = message.data();
        size_t left = message.size();
        // write may take only part of the message.
        while (left > 0) {
            const ssize_t n = write(writeEnd, p, left);
            if (n <= 0) break;
            p += n;
            left -= static_cast<size_t>(n);
        }
        close(writeEnd);
        // Both verdicts exit with 0, which leaves other statuses to mean that something else
        // stopped the child.
        _exit(0);
    });
    if (!child.failure.empty()) return {false, child.failure};
    const std::string& received = child.received;
    const int status = child.status;
    // The alarm is a signal as well, so it is sorted out before the general crash case.
    if (child.hung()) return {false, hungText(timeoutSeconds)};
    if (WIFSIGNALED(status)) {
        const int sig = WTERMSIG(status);
        return {false, std::string("crashed: signal ") + std::to_string(sig) + " (" + strsignal(sig) +
                           "; a sanitizer report, if any, is above)"};
    }
    // "OK\n" with empty text is 3 bytes, the shortest complete message; anything shorter means
    // that the child ended before reporting.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || received.size() < 3)
        return {false, "crashed or was stopped by a sanitizer: exit code " +
                           std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) +
                           " (a sanitizer report, if any, is above)"};
    return {received.compare(0, 3, "OK\n") == 0, received.substr(3)};
}

#endif

}  // namespace validate
