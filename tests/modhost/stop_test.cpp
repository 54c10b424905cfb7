// A job stopped by Ctrl-C (SIGINT) or SIGTERM: exit status 128 + the signal, the progress
// line taken away, and nothing left that a reader would take for a finished file (no file at
// the names asked for, no partial one beside them). The render is fed from a FIFO, so that it
// is surely still running when the signal comes.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "tests/modhost/fed_render.h"

namespace {

namespace fs = std::filesystem;

struct StopCase {
    const char* what;
    std::vector<std::string> args;  // "DIR/" stands for the job's folder, "FIFO" for its input
    int signal;
    const char* runningWhen;  // on the terminal once the job is surely under way
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.what; }

fs::path ownFolder() { return fs::temp_directory_path() / ("modhost_stop_" + std::to_string(getpid())); }

class ModhostStops : public ::testing::TestWithParam<StopCase> {
protected:
    // After the job has gone (and its FIFO with it).
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(ownFolder(), ec);
    }
};

TEST_P(ModhostStops, WithItsSignalsStatusLeavingNothing) {
    const StopCase& c = GetParam();
    const fs::path dir = ownFolder() / c.what;
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string fifo = (dir.parent_path() / (std::string(c.what) + ".fifo")).string();
    bool fed = false;
    std::vector<std::string> args;
    for (std::string a : c.args) {
        if (a.rfind("DIR/", 0) == 0) a = (dir / a.substr(4)).string();
        const size_t at = a.find("FIFO");
        if (at != std::string::npos) {
            a.replace(at, 4, fifo);
            fed = true;
        }
        args.push_back(a);
    }
    modhost_test::FedRender job(args, fed ? fifo : "", 8000, true);
    ASSERT_TRUE(job.feedUntilShown(c.runningWhen)) << job.shown();
    job.signal(c.signal);
    job.endInput();  // the render goes on to its next block, where it sees the request
    const int status = job.wait();
    const std::string shown = job.shown();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + c.signal) << status << "\n" << shown;
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
    EXPECT_TRUE(left.empty()) << left.front();
    // Last, one line saying what stopped the job (a terminal shows "\n" as "\r\n"), at the
    // start of a line: after a full line, or after the progress line blanked ("\r", blanks,
    // "\r").
    const std::string said = "modhost: stopped by " + std::string(c.signal == SIGINT ? "SIGINT" : "SIGTERM");
    const size_t at = shown.rfind(said);
    ASSERT_NE(at, std::string::npos) << shown;
    EXPECT_EQ(shown.find("\r\n", at), shown.size() - 2) << shown;
    const std::string before = shown.substr(0, at);
    const bool afterALine = before.size() >= 2 && before.compare(before.size() - 2, 2, "\r\n") == 0;
    const size_t blankFrom = before.rfind('\r', before.size() - 2);
    const bool afterBlanks = !before.empty() && before.back() == '\r' && blankFrom != std::string::npos &&
                             before.find_first_not_of(' ', blankFrom + 1) == before.size() - 1;
    EXPECT_TRUE(afterALine || afterBlanks) << shown;
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, ModhostStops,
    ::testing::Values(
        StopCase{"render_wav",
                 {"render", "vol_add", "--rate", "8000", "--pin", "Signal_In=wav:FIFO", "--seconds", "3600", "--out",
                  "DIR/x.wav"},
                 SIGINT, " left"},
        StopCase{"render_f32_and_events",
                 {"render", "vol_add", "--rate", "8000", "--pin", "Signal_In=wav:FIFO", "--seconds", "3600", "--out",
                  "DIR/x.f32", "--events", "DIR/x.jsonl"},
                 SIGTERM, " left"},
        StopCase{"bench", {"bench", "vol_add", "--rate", "8000", "--pin", "Signal_In=wav:FIFO", "--seconds", "3600"}, SIGINT, " left"},
        // The battery's checks run in child processes: the one running is ended with it (here
        // ten minutes of random automation, which starts after the stretch check).
        StopCase{"validate", {"validate", "vol_add", "--seconds", "600"}, SIGTERM, "PASS bounds:"}));

}  // namespace
