// The status audits on hand-made output and event logs, each against the rule read directly:
// after status 0/1 at clock t the output equals its sample at t until the next status; a
// sleep request needs every output's last status to be static.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "validate/audit.h"

namespace {

using host::LogEvent;

// Module "m" and pin 3 must match what capture() sets up, or the audits would not tie the event to
// the captured output.
LogEvent status(int64_t t, int s) {
    LogEvent e;
    e.t = t;
    e.module = "m";
    e.kind = LogEvent::Kind::Status;
    e.pin = 3;
    e.status = s;
    return e;
}
LogEvent sleepAt(int64_t t) {
    LogEvent e;
    e.t = t;
    e.module = "m";
    e.kind = LogEvent::Kind::Sleep;
    return e;
}

// One output whose sample index is the clock, starting at 0; the sleep test looks for its name,
// Out, in the audit's text.
validate::Capture capture(std::vector<float> samples) {
    validate::Capture c;
    c.module = "m";
    c.pins = {3};
    c.names = {"Out"};
    c.samples = {std::move(samples)};
    return c;
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();

struct HoldCase {
    const char* what;
    std::vector<float> samples;
    std::vector<LogEvent> events;
    // Otherwise the clock of the first sample that departs from the held value.
    int faultClock;  // -1: the audit holds
};

class StatusHolds : public ::testing::TestWithParam<HoldCase> {};

TEST_P(StatusHolds, FindsTheFirstChangeOfAStaticOutput) {
    const HoldCase& k = GetParam();
    const std::string f = validate::auditStatusHolds(capture(k.samples), k.events);
    if (k.faultClock < 0) {
        EXPECT_EQ(f, "") << k.what;
    } else {
        // The space after the number keeps clock 2 from matching a message about clock 20.
        EXPECT_NE(f.find("at clock " + std::to_string(k.faultClock) + " "), std::string::npos) << k.what << ": " << f;
    }
}

// In "the later report at one clock governs", status 2 and then 1 arrive at clock 0, so the value
// 4 is held and the 5 at clock 3 is the fault. The NaN and minus zero cases together rule out both
// simple comparisons: NaN == NaN is false, though a held NaN must pass, and the bits of 0.0f and
// -0.0f differ, though they must count as equal.
INSTANTIATE_TEST_SUITE_P(
    Cases, StatusHolds,
    ::testing::Values(
        HoldCase{"held", {1, 1, 1, 1}, {status(0, 1)}, -1},
        HoldCase{"changes while static", {1, 1, 2, 2}, {status(0, 1)}, 2},
        HoldCase{"streams from 2", {1, 1, 2, 3}, {status(0, 1), status(2, 2)}, -1},
        HoldCase{"a new static value from 2", {1, 1, 5, 5}, {status(0, 1), status(2, 1)}, -1},
        HoldCase{"the later report at one clock governs", {4, 4, 4, 5}, {status(0, 2), status(0, 1)}, 3},
        HoldCase{"static only from its clock", {9, 8, 7, 7}, {status(0, 2), status(2, 1)}, -1},
        HoldCase{"status 0 is static too", {0, 0, 1}, {status(0, 0)}, 2},
        HoldCase{"a held NaN is held", {kNaN, kNaN, kNaN}, {status(0, 1)}, -1},
        HoldCase{"NaN after a number is a change", {1, kNaN}, {status(0, 1)}, 1},
        HoldCase{"minus zero equals zero", {0.0f, -0.0f}, {status(0, 1)}, -1},
        HoldCase{"nothing reported, nothing claimed", {1, 2, 3}, {}, -1},
        HoldCase{"a report past the render is ignored", {1, 2}, {status(9, 1)}, -1}));

// The samples are all zero throughout, so the outcomes turn on the events alone: status 2 bars
// sleep even though the output never moves.
TEST(SleepStatic, RefusesSleepWhileAnOutputStreams) {
    auto c = capture({0, 0, 0, 0});
    EXPECT_EQ(validate::auditSleepStatic(c, {status(0, 1), sleepAt(2)}), "");
    EXPECT_NE(validate::auditSleepStatic(c, {status(0, 2), sleepAt(2)}).find("streams"), std::string::npos);
    EXPECT_EQ(validate::auditSleepStatic(c, {status(0, 2), status(1, 1), sleepAt(2)}), "");
    // Both events are at clock 0, so their order in the log decides: the sleep request comes
    // before the output has reported anything.
    EXPECT_NE(validate::auditSleepStatic(c, {sleepAt(0), status(0, 1)}).find("before output Out"), std::string::npos);
    // Another module's reports do not count for this one.
    auto other = status(0, 1);
    other.module = "n";
    // With the only status belonging to "n", the output of "m" has none when sleep is requested at
    // clock 1, which is a fault.
    EXPECT_NE(validate::auditSleepStatic(c, {other, sleepAt(1)}), "");
}

TEST(Finite, NamesTheFirstNonFiniteSample) {
    // Large magnitudes such as 1e30 are still finite and must pass.
    EXPECT_EQ(validate::auditFinite(capture({1e30f, -1e30f, 0.0f})), "");
    EXPECT_NE(validate::auditFinite(capture({0, 1, std::numeric_limits<float>::infinity()})).find("at clock 2 "),
              std::string::npos);
}

}  // namespace
