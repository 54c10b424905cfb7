// The poly reset: a positive gate clears the memory and filterState, with Mono Mode Off on
// every change, with Mono Mode On only the first after a resume notification.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "tests/big_delay/test_name.h"
#include "tests/support/module_test.h"

namespace {

using zrtest::Rig;

float burstAt(int64_t c) { return c < 100 ? 0.5f + 0.004f * static_cast<float>(c) : 0.0f; }

struct ResetCase {
    const char* what;
    int monoMode;
    std::optional<int64_t> resumeAt;
    std::vector<std::pair<int64_t, float>> gate;  // clock, value
    std::optional<int64_t> clearedAt;              // the clock of the last effective reset
};
void PrintTo(const ResetCase& k, std::ostream* os) { *os << k.what; }


class PolyReset : public ::testing::TestWithParam<ResetCase> {};

// A 100-sample burst into a 1000-sample Static Time delay: its echo at 1000..1099 holds only
// what was written after the last reset.
TEST_P(PolyReset, ClearsTheEchoOrNot) {
    const ResetCase& k = GetParam();
    Rig rig("big_delay", 48000, 64);
    rig.list("Active", 1);
    rig.list("Mode", 0);
    rig.list("Time Mode", 2);
    rig.list("Midi_to_CV:Mono Mode(Poly Reset)", k.monoMode);
    rig.stream("Audio_In", burstAt);
    rig.value("Delay_Time", 100.0f);
    host::InputPlan gate{{0, host::Signal::constant(0.0f)}};
    for (auto [clock, v] : k.gate) gate.push_back({clock, host::Signal::constant(v)});
    rig.plan("Midi_to_CV:Gate(Poly Reset)", gate);
    if (k.resumeAt) rig.module.scheduleResume(*k.resumeAt, 0);
    const auto out = rig.render(1200);
    for (int64_t c = 1000; c < 1100; ++c)
        ASSERT_EQ(out[c], k.clearedAt && c - 1000 < *k.clearedAt ? 0.0f : burstAt(c - 1000))
            << k.what << " at " << c;
    // Nothing else changes: the output keeps streaming.
    EXPECT_EQ(rig.statusEvents().back().status, 2);
}

INSTANTIATE_TEST_SUITE_P(
    BigDelay, PolyReset,
    ::testing::Values(
        ResetCase{"Mono Off, positive gate", 0, std::nullopt, {{500, 1.0f}}, 500},
        ResetCase{"Mono Off, gate 0 does nothing", 0, std::nullopt, {{500, 0.0f}}, std::nullopt},
        ResetCase{"Mono Off, negative gate does nothing", 0, std::nullopt, {{500, -1.0f}}, std::nullopt},
        ResetCase{"Mono Off, every positive gate clears", 0, std::nullopt, {{30, 1.0f}, {60, 0.8f}}, 60},
        ResetCase{"Mono On, no resume: untouched", 1, std::nullopt, {{500, 1.0f}}, std::nullopt},
        ResetCase{"Mono On, resume then gate", 1, 400, {{500, 1.0f}}, 500},
        ResetCase{"Mono On, resume after the gate", 1, 600, {{500, 1.0f}}, std::nullopt},
        ResetCase{"Mono On, one resume, the first gate spends it", 1, 20, {{50, 1.0f}, {70, 1.0f}}, 50},
        ResetCase{"Mono On, a gate at 0 does not spend the resume", 1, 20, {{40, 0.0f}, {70, 1.0f}}, 70}),
    [](const auto& info) { return bigdelaytest::testName(info.param.what); });

TEST(BigDelayPolyReset, ClearsFilterStateSoFullDampingFeedsNothingBack) {
    // Damping 1.0 holds filterState; with a non-zero state a constant input echoes back with
    // it added; after a reset at 2000 the state is 0, so every echo equals the input exactly.
    Rig rig("big_delay", 48000, 64);
    rig.list("Active", 1);
    rig.list("Mode", 0);
    rig.list("Time Mode", 2);
    rig.value("Audio_In", 0.25f);
    rig.value("Delay_Time", 4.0f);  // 40 samples
    rig.value("Fbk +/-10", 0.5f);
    rig.plan("Damping 0-10", {{0, host::Signal::constant(0.5f)}, {1000, host::Signal::constant(1.0f)}});
    rig.plan("Midi_to_CV:Gate(Poly Reset)", {{0, host::Signal::constant(0.0f)}, {2000, host::Signal::constant(1.0f)}});
    const auto out = rig.render(3000);
    EXPECT_NE(out[1999], 0.25f);
    for (int64_t c = 2000; c < 2040; ++c) ASSERT_EQ(out[c], 0.0f) << c;
    for (int64_t c = 2040; c < 3000; ++c) ASSERT_EQ(out[c], 0.25f) << c;
}

}  // namespace
