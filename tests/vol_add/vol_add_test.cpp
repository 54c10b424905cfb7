// vol_add through the host: each selection row, the output status and the sleep request.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "tests/support/module_test.h"

namespace {

using zrtest::Rig;

// Climbs from -0.4 at clock 0 to 0.56 at clock 96 and then starts again, so a row driven by it
// sees both signs and a jump every 97 samples.
float ramp(int64_t c) { return 0.01f * static_cast<float>(c % 97) - 0.4f; }
// Stays between 0.25 and 0.75, so a streaming level or add made from it is never zero and cannot
// be mistaken for a zero input.
float wobble(int64_t c) { return 0.5f + 0.25f * std::sin(0.01f * static_cast<float>(c)); }

// An input either streams (a known function of the clock) or is static at a sample value.
struct Input {
    bool streams;
    float value;
    float (*f)(int64_t);
    // A static input holds a null f, so streams has to be tested before f is called.
    float at(int64_t c) const { return streams ? f(c) : value; }
};
Input st(float v) { return {false, v, nullptr}; }
Input sm(float (*f)(int64_t)) { return {true, 0, f}; }

// One row: the three inputs and the mode, with the status the output must end in. That status
// follows from the inputs' values as well as from which of them stream.
struct Case {
    const char* what;
    Input signal, level, add;
    int mode;             // 0 Linear, 1 Analogue
    bool streams;         // reported status
};

// GoogleTest finds this by argument-dependent lookup and prints the row's text in a failure
// instead of the raw bytes of the struct.
void PrintTo(const Case& k, std::ostream* os) { *os << k.what; }

// Independent reference: the formula in double, rounded once.
float expected(const Case& k, int64_t c) {
    // The inputs are floats widened to double, so the linear product is exact here: two 24-bit
    // significands need at most 48 of the 53 bits.
    double s = k.signal.at(c), l = k.level.at(c), a = k.add.at(c);
    // Squaring drops the sign of the level: -0.5 gives a gain of 0.25 in mode 1 and stays -0.5 in
    // mode 0.
    double g = k.mode == 0 ? l : l * l;
    return static_cast<float>(s * g + a);
}

class VolAddRows : public ::testing::TestWithParam<Case> {};

TEST_P(VolAddRows, OutputMatchesFormulaAndStatus) {
    const Case& k = GetParam();
    Rig rig("vol_add", 48000, 64);
    auto set = [&](const char* pin, const Input& in) {
        if (in.streams) rig.stream(pin, in.f); else rig.value(pin, in.value);
    };
    set("Signal_In", k.signal);
    set("Level: 10=100%", k.level);
    set("Add", k.add);
    rig.list("Volume Mode", k.mode);
    auto out = rig.render(200);
    // The comparison is exact, with no tolerance: a module that rounds differently from the
    // reference fails, even by one unit in the last place.
    for (int64_t c = 0; c < 200; ++c) ASSERT_EQ(out[c], expected(k, c)) << k.what << " at " << c;

    auto statuses = rig.statusEvents();
    ASSERT_FALSE(statuses.empty());
    // The last event counts, since the status may be reported more than once during a render: 2
    // for a streaming output, 1 for a static one.
    EXPECT_EQ(statuses.back().status, k.streams ? 2 : 1) << k.what;
    EXPECT_EQ(statuses.back().pinName, "Out");
    // A static row must have asked for sleep at least once and a streaming row not at all. 200
    // samples at block 64 leave room for a whole block to pass first.
    EXPECT_EQ(rig.sleepClocks().empty(), k.streams) << k.what;
}

// A zero can decide the status: a zero level hides a streaming signal, so the output streams only
// if the add does, and a zero signal hides a streaming level in the same way.
INSTANTIATE_TEST_SUITE_P(
    Selection, VolAddRows,
    ::testing::Values(
        Case{"defaults pass the signal", sm(ramp), st(1.0f), st(0), 0, true},
        Case{"static signal, unit level: a constant", st(0.5f), st(1.0f), st(0), 0, false},
        Case{"analogue -0.5 scales by 0.25", sm(ramp), st(-0.5f), st(0), 1, true},
        Case{"linear -0.5 scales by -0.5", sm(ramp), st(-0.5f), st(0), 0, true},
        Case{"analogue -1 squares to 1", sm(ramp), st(-1.0f), st(0), 1, true},
        Case{"zero level, streaming add", sm(ramp), st(0), sm(wobble), 0, true},
        Case{"zero level, static add", sm(ramp), st(0), st(0.3f), 0, false},
        Case{"zero signal, streaming level", st(0), sm(wobble), st(0), 0, false},
        Case{"static gain plus streaming add", st(0.2f), st(0.5f), sm(ramp), 0, true},
        Case{"streaming level and add", sm(ramp), sm(wobble), sm(ramp), 0, true},
        Case{"streaming level and add, analogue", sm(ramp), sm(wobble), sm(ramp), 1, true},
        Case{"streaming signal, static add", sm(ramp), st(0.7f), st(0.25f), 0, true},
        Case{"streaming signal, static add, analogue", sm(ramp), st(0.7f), st(0.25f), 1, true},
        Case{"streaming level, static add", st(0.3f), sm(wobble), st(-0.1f), 1, true},
        Case{"streaming level only", st(0.3f), sm(wobble), st(0), 1, true},
        Case{"everything zero", st(0), st(0), st(0), 0, false}));

TEST(VolAdd, CopyIsBitExact) {
    // A NaN payload and a negative zero survive only a copy.
    Rig rig("vol_add");
    // A quiet NaN: the exponent bits are all ones and the low bits carry a pattern that can be
    // recognised in the output.
    uint32_t bits = 0x7fc12345u;
    float nan;
    std::memcpy(&nan, &bits, 4);
    rig.samples("Signal_In", {nan, -0.0f, 1e-40f, 3.0f});
    auto out = rig.render(4);
    uint32_t got;
    // A NaN compares unequal even to itself, so the bits are compared as integers.
    std::memcpy(&got, &out[0], 4);
    EXPECT_EQ(got, bits);
    // -0.0f equals 0.0f, so only the sign bit tells them apart. Adding a positive zero to the
    // signal would already turn it into +0.
    EXPECT_TRUE(std::signbit(out[1]));
    // 1e-40f is subnormal: arithmetic that flushes such values to zero would lose it.
    EXPECT_EQ(out[2], 1e-40f);
}

TEST(VolAdd, StaticOutputSleepsOnceABlockHasPassed) {
    // Block 64, calls split by a Level change at 40: sleep is asked in the call in which 64
    // samples have passed since the last status change, then in every later call.
    Rig rig("vol_add", 48000, 64);
    rig.value("Signal_In", 0.5f);
    // The output is 0.5 * 1 = 0.5 up to clock 39 and 0.5 * 0.5 = 0.25 from clock 40, which
    // restarts the wait for sleep.
    rig.plan("Level: 10=100%", {{0, host::Signal::constant(1.0f)}, {40, host::Signal::constant(0.5f)}});
    auto out = rig.render(256);
    EXPECT_EQ(out[39], 0.5f);
    EXPECT_EQ(out[40], 0.25f);
    auto s = rig.statusEvents();
    ASSERT_GE(s.size(), 2u);
    EXPECT_EQ(s.back().t, 40);
    EXPECT_EQ(s.back().status, 1);
    // From clock 40: calls [40,64) (24), [64,128) (88 >= 64: sleep at 64).
    auto sleeps = rig.sleepClocks();
    ASSERT_FALSE(sleeps.empty());
    EXPECT_EQ(sleeps.front(), 64);
}

TEST(VolAdd, VolumeModeSwitchReselects) {
    Rig rig("vol_add");
    rig.stream("Signal_In", ramp);
    rig.value("Level: 10=100%", 0.5f);
    rig.plan("Volume Mode", {{0, host::Signal::constant(0)}, {100, host::Signal::constant(1)}});
    auto out = rig.render(200);
    // ramp(99) is about -0.38, halved to -0.19 in mode 0. One sample later ramp(100), about -0.37,
    // is scaled by 0.5 * 0.5 = 0.25 to about -0.0925, so the new mode must apply at exactly clock
    // 100.
    EXPECT_EQ(out[99], ramp(99) * 0.5f);
    EXPECT_EQ(out[100], static_cast<float>(ramp(100) * 0.25));
}

}  // namespace
