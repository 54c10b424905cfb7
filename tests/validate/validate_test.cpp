// The battery against fixture modules: the sound one passes every check, each faulty one fails
// the check that is about its fault, and the run goes on to its summary line whatever the
// module does (a crash or a hang is one failed check).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "host/library.h"
#include "validate/battery.h"
#include "validate/render_checks.h"

namespace {

struct Outcome {
    int code = 0;
    std::vector<std::string> lines;
    std::string text;

    // The line of the check whose name starts with `check`.
    std::string line(const std::string& check) const {
        for (const auto& l : lines)
            if (l.rfind("PASS " + check, 0) == 0 || l.rfind("FAIL " + check, 0) == 0) return l;
        return "";
    }
};

Outcome runBattery(const std::string& fixture, double timeoutSeconds = 120) {
    validate::ValidateOptions options;
    options.seed = 7;
    options.seconds = 0.2;
    options.timeoutSeconds = timeoutSeconds;
    std::ostringstream out;
    Outcome r;
    r.code = validate::runValidate(std::string(ZR_FIXTURE_DIR) + "/" + fixture + ".so", options, out);
    r.text = out.str();
    std::istringstream in(r.text);
    for (std::string l; std::getline(in, l);) r.lines.push_back(l);
    return r;
}

TEST(Validate, SoundModulePassesEveryCheck) {
    Outcome r = runBattery("sound");
    EXPECT_EQ(r.code, 0) << r.text;
    ASSERT_FALSE(r.lines.empty());
    EXPECT_NE(r.lines.back().find(" passed, 0 failed"), std::string::npos) << r.text;
    // One line per check: the rates table alone has 6 x 5 lines.
    EXPECT_GE(r.lines.size(), 45u);
}

TEST(Validate, MissingLibraryIsOneFailure) {
    Outcome r = runBattery("no_such_library");
    EXPECT_EQ(r.code, 1);
    ASSERT_EQ(r.lines.size(), 2u) << r.text;
    EXPECT_EQ(r.lines[1], "0 passed, 1 failed");
}

// The one allocation the design allows in a real-time call is big_delay's memory at the status
// change of Active; the check allows it there, names it, and nowhere else.
TEST(Validate, RealtimeCheckNamesTheDelayMemoryAsItsOneException) {
    const auto lib = host::Library::load(std::string(ZR_LIB_DIR) + "/big_delay.so");
    const std::string note = validate::checkRealtime(lib, 3);
    EXPECT_EQ(note.rfind("ok:", 0), 0u) << note;
    EXPECT_NE(note.find("the one exception, as designed: the delay memory, obtained"), std::string::npos) << note;
    EXPECT_EQ(note.find("allocations not watched"), std::string::npos) << note;
    const std::string other = validate::checkRealtime(host::Library::load(std::string(ZR_LIB_DIR) + "/vol_add.so"), 3);
    EXPECT_EQ(other.rfind("ok:", 0), 0u) << other;
    EXPECT_EQ(other.find("exception"), std::string::npos) << other;
}

struct FaultCase {
    const char* fixture;
    const char* check;    // the line that must fail
    const char* detail;   // a piece of its text
    double timeoutSeconds;
};

void PrintTo(const FaultCase& k, std::ostream* os) { *os << k.fixture << " fails \"" << k.check << "\""; }

class ValidateFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(ValidateFaults, TheCheckAboutTheFaultFails) {
    const FaultCase& k = GetParam();
    Outcome r = runBattery(k.fixture, k.timeoutSeconds);
    EXPECT_EQ(r.code, 1) << r.text;
    const std::string l = r.line(k.check);
    ASSERT_FALSE(l.empty()) << "no line for '" << k.check << "' in\n" << r.text;
    EXPECT_EQ(l.rfind("FAIL ", 0), 0u) << l;
    EXPECT_NE(l.find(k.detail), std::string::npos) << l;
    // The run reached its summary, and a single fault does not fail the exports.
    EXPECT_NE(r.lines.back().find(" passed, "), std::string::npos) << r.text;
    if (std::string(k.check).rfind("exports", 0) != 0) {
        EXPECT_EQ(r.line("exports: makeModule").rfind("PASS", 0), 0u) << r.text;
    }
}

const FaultCase kFaultCases[] = {
    FaultCase{"static_lie", "status: output unchanged", "after status 1 at clock", 120},
    FaultCase{"sleep_streaming", "status: sleep requested", "while output Out streams", 120},
    FaultCase{"nan_from_finite", "rates: 48000 Hz, block 64", "although every input is finite", 120},
    FaultCase{"nan_from_finite", "automation:", "In: @0", 120},
    FaultCase{"overrun", "bounds:", "process(", 120},
    FaultCase{"pin_gap", "exports: pin declaration", "index 4", 120},
    FaultCase{"no_role", "exports: pin traits", "pin 1 (Gain) declares no role", 120},
    FaultCase{"no_description", "exports: pin traits", "pin 1 (Gain) has no description", 120},
    FaultCase{"crash_on_list", "rates: 44100 Hz, block 3", "crashed", 120},
    FaultCase{"hang_on_nan", "hostile: NaN", "hung", 3},
    FaultCase{"clock_noise", "determinism:", "differ", 120},
    FaultCase{"bad_link", "links:", "differs at float", 120},
    FaultCase{"denormal_tail", "denormals:", "is the denormal", 120},
    FaultCase{"reach_lie", "reach:", "does not wrap as its memory says", 120},
    FaultCase{"reach_no_unit", "exports: pin traits", "pin 3 (Delay) declares no unit for the entry 'Two'", 120},
    // What a real-time call did is named with the call: a process call, or the status change
    // of the input whose pin it names.
    FaultCase{"alloc_in_process", "realtime:", "process call (offset", 120},
    FaultCase{"lock_in_status", "realtime:", "status change of input 'Gain' (status 1, list value 1) at clock 0 made: pthread_mutex_lock", 120},
    FaultCase{"syscall_in_process", "realtime:", "(sched_yield)", 120}
#if defined(__SANITIZE_ADDRESS__)
    // Only the leak sanitizer sees a leak.
    , FaultCase{"leak", "exports: makeModule", "memory leaked", 120}
#endif
};

INSTANTIATE_TEST_SUITE_P(
    Fixtures, ValidateFaults, ::testing::ValuesIn(kFaultCases),
    [](const auto& info) { return std::string(info.param.fixture) + "_" + std::to_string(info.index); });

}  // namespace
