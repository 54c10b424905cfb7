// modhost run with a wav: input fed from a FIFO the test writes (a WAV header, then samples
// when the test says), so that the test decides when the render may go on: it waits reading
// until the test writes, and the test acts (sends a signal, removes a folder) while the job is
// surely still running, however fast or loaded the machine. Optionally on a terminal (a
// pseudo-terminal), whose output the test reads.
#ifndef TESTS_MODHOST_FED_RENDER_H
#define TESTS_MODHOST_FED_RENDER_H

#include <string>
#include <sys/types.h>
#include <vector>

namespace modhost_test {

class FedRender {
public:
    // Runs `modhost ARGS...`, one of which reads "wav:FIFO" at `rate`; the FIFO is made here
    // (none when `fifo` is empty: a job with no such input). Standard error goes to the
    // terminal when `terminal`, else to `stderrFile`.
    FedRender(const std::vector<std::string>& args, const std::string& fifo, int rate, bool terminal,
              const std::string& stderrFile = "/dev/null");
    ~FedRender();
    FedRender(const FedRender&) = delete;
    FedRender& operator=(const FedRender&) = delete;

    // Writes `frames` samples of 0.5; false once modhost no longer reads.
    bool feed(int frames);
    // Feeds a block at a time (without a FIFO, only waits) until the terminal shows `text`;
    // false if modhost ended first.
    bool feedUntilShown(const std::string& text);
    // Closes the FIFO: the input ends (zeros follow) and the render runs on to its end.
    void endInput();
    void signal(int sig);
    // Waits for the end (reading the terminal meanwhile) and returns the wait status.
    int wait();
    // What the terminal showed so far.
    const std::string& shown() const { return shown_; }

private:
    void drain(bool block);

    pid_t pid_ = -1;
    int terminal_ = -1;
    int fifo_ = -1;
    std::string fifoPath_;
    std::string shown_;
    int status_ = -1;
};

}  // namespace modhost_test

#endif
