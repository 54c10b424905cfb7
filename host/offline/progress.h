// One updating line on standard error while a long job runs, as sox and ffmpeg show it: the
// percent done and the time left. Nothing at all when standard error is no terminal (a pipe,
// a file), so that what a script reads stays clean; nothing either for a job done within the
// first quarter second.
#ifndef HOST_OFFLINE_PROGRESS_H
#define HOST_OFFLINE_PROGRESS_H

#include <chrono>

namespace offline {

// Whether standard error is a terminal: where the progress line and a render's closing line
// are shown.
bool stderrIsTerminal();

class Progress {
public:
    Progress();
    // Takes the line away, so that what follows (a refusal, the shell's prompt) starts clean.
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // `fraction` (0..1) of the job is done; `secondsLeft` is the caller's estimate, or
    // negative to estimate from the time so far. Cheap to call often: it draws a few times a
    // second at most.
    void show(double fraction, double secondsLeft = -1);
    // Takes the line away until the next show (before other output on the terminal).
    void clear();

private:
    using Clock = std::chrono::steady_clock;
    bool terminal_;
    bool drawn_ = false;
    Clock::time_point start_;
    Clock::time_point lastDrawn_;
};

}  // namespace offline

#endif
