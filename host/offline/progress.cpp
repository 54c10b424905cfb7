#include "host/offline/progress.h"

#include <cmath>
#include <cstdio>
#include <string>

#if defined(_WIN32)
#include <io.h>
#define ZR_STDERR_IS_TERMINAL (_isatty(_fileno(stderr)) != 0)
#else
#include <unistd.h>
#define ZR_STDERR_IS_TERMINAL (isatty(STDERR_FILENO) == 1)
#endif

namespace offline {

namespace {

constexpr double kFirstDrawSeconds = 0.25;
constexpr double kRedrawSeconds = 0.2;
// The line is always this wide, so that a redraw covers the one before without a terminal
// control sequence (a Windows console may not take them).
constexpr int kWidth = 32;

// "m:ss", or "h:mm:ss" from an hour on; whole seconds, rounded up so that 0:00 means done.
void formatTime(double seconds, char* out, size_t size) {
    const auto s = static_cast<long long>(std::ceil(seconds));
    if (s >= 3600) std::snprintf(out, size, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    else std::snprintf(out, size, "%lld:%02lld", s / 60, s % 60);
}

}  // namespace

bool stderrIsTerminal() { return ZR_STDERR_IS_TERMINAL; }

Progress::Progress() : terminal_(stderrIsTerminal()), start_(Clock::now()), lastDrawn_(start_) {}

Progress::~Progress() { clear(); }

void Progress::show(double fraction, double secondsLeft) {
    if (!terminal_) return;
    const Clock::time_point now = Clock::now();
    const double elapsed = std::chrono::duration<double>(now - start_).count();
    if (elapsed < kFirstDrawSeconds || (drawn_ && std::chrono::duration<double>(now - lastDrawn_).count() < kRedrawSeconds))
        return;
    // Clamped, and checked as a number: a NaN fraction would make no sense of the line.
    fraction = fraction > 0 ? (fraction < 1 ? fraction : 1.0) : 0.0;
    if (secondsLeft < 0 && fraction > 0) secondsLeft = elapsed * (1 - fraction) / fraction;
    char left[32] = "?:??";
    // Times beyond a thousand hours are guesses from too little: shown as unknown.
    if (secondsLeft >= 0 && secondsLeft < 3.6e6) formatTime(secondsLeft, left, sizeof left);
    std::fprintf(stderr, "\r%-*s", kWidth, (std::to_string(static_cast<int>(fraction * 100)) + "%, " + left + " left").c_str());
    std::fflush(stderr);
    drawn_ = true;
    lastDrawn_ = now;
}

void Progress::clear() {
    if (!drawn_) return;
    std::fprintf(stderr, "\r%*s\r", kWidth, "");
    std::fflush(stderr);
    drawn_ = false;
}

}  // namespace offline
