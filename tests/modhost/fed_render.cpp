#include "tests/modhost/fed_render.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace modhost_test {

namespace {

void put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void put16(std::string& s, uint16_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
}

// A mono 32-bit float WAV header whose sizes say "more than will come": the reader takes what
// arrives until the FIFO closes.
std::string wavHeader(int rate) {
    std::string h = "RIFF";
    put32(h, 0xFFFFFFF0u);
    h += "WAVEfmt ";
    put32(h, 16);
    put16(h, 3);  // IEEE float
    put16(h, 1);
    put32(h, static_cast<uint32_t>(rate));
    put32(h, static_cast<uint32_t>(rate) * 4);
    put16(h, 4);
    put16(h, 32);
    h += "data";
    put32(h, 0xFFFFFF00u);
    return h;
}

bool writeAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

FedRender::FedRender(const std::vector<std::string>& args, const std::string& fifo, int rate, bool terminal,
                     const std::string& stderrFile)
    : fifoPath_(fifo) {
    std::signal(SIGPIPE, SIG_IGN);  // a write after modhost has gone fails instead
    if (!fifo.empty()) {
        unlink(fifo.c_str());
        if (mkfifo(fifo.c_str(), 0600) != 0) throw std::runtime_error("mkfifo " + fifo + ": " + std::strerror(errno));
    }
    const std::string bin = std::string(ZR_BIN_DIR) + "/modhost";
    std::vector<std::string> all{bin};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_ = terminal ? forkpty(&terminal_, nullptr, nullptr, nullptr) : fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        if (!terminal) {
            const int err = open(stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(err, STDERR_FILENO);
        }
        execv(bin.c_str(), argv.data());
        _exit(127);
    }
    if (terminal_ >= 0) fcntl(terminal_, F_SETFL, fcntl(terminal_, F_GETFL) | O_NONBLOCK);
    if (fifo.empty()) return;
    // The FIFO opens once modhost opens it to read; it may end before (a refusal).
    while ((fifo_ = open(fifo.c_str(), O_WRONLY | O_NONBLOCK)) < 0) {
        if (errno != ENXIO || waitpid(pid_, &status_, WNOHANG) == pid_) return;
        drain(false);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    fcntl(fifo_, F_SETFL, fcntl(fifo_, F_GETFL) & ~O_NONBLOCK);
    const std::string header = wavHeader(rate);
    writeAll(fifo_, header.data(), header.size());
}

FedRender::~FedRender() {
    endInput();
    if (status_ == -1 && pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status_, 0);
    }
    if (terminal_ >= 0) close(terminal_);
    if (!fifoPath_.empty()) unlink(fifoPath_.c_str());
}

bool FedRender::feed(int frames) {
    if (fifo_ < 0) return false;
    const std::vector<float> samples(static_cast<size_t>(frames), 0.5f);
    const bool ok = writeAll(fifo_, samples.data(), samples.size() * sizeof(float));
    drain(false);
    return ok;
}

bool FedRender::feedUntilShown(const std::string& text) {
    while (shown_.find(text) == std::string::npos) {
        if (fifoPath_.empty()) {
            if (waitpid(pid_, &status_, WNOHANG) == pid_) return false;
            drain(false);
        } else if (!feed(64)) {
            return false;
        }
        // Only a pace for the loop, which ends on what the terminal shows.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void FedRender::endInput() {
    if (fifo_ >= 0) close(fifo_);
    fifo_ = -1;
}

void FedRender::signal(int sig) { kill(pid_, sig); }

void FedRender::drain(bool block) {
    if (terminal_ < 0) return;
    char buffer[4096];
    for (;;) {
        if (block) {
            pollfd p{terminal_, POLLIN, 0};
            poll(&p, 1, -1);
        }
        const ssize_t n = read(terminal_, buffer, sizeof buffer);
        if (n > 0) {
            shown_.append(buffer, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // EAGAIN: nothing more for now; EIO or 0: the terminal's other side is closed.
        if (n < 0 && errno == EAGAIN && block) continue;
        return;
    }
}

int FedRender::wait() {
    if (status_ != -1) return status_;
    drain(true);  // until modhost has closed the terminal
    waitpid(pid_, &status_, 0);
    return status_;
}

}  // namespace modhost_test
