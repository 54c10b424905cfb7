// The delay memory: its size by rate, its life with Active (zeroed, released, kept state), a
// refused allocation, and delays outside every range.
#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "tests/big_delay/inspect.h"
#include "tests/big_delay/reference_delay.h"
#include "tests/big_delay/test_name.h"
#include "tests/support/module_test.h"

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime's allocator interface (its header is not always installed).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
// A refused allocation must come back as null rather than end the program.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
#endif

namespace {

using bigdelaytest::inspect;
using bigdelaytest::ReferenceDelay;
using zrtest::Rig;

float signalAt(int64_t c) {
    const auto x = static_cast<float>(c);
    return 0.5f * std::sin(0.07f * x) + 0.25f * std::sin(0.23f * x);
}

// Heap bytes in use: the allocator's own count (the sanitizer's, which leaves out freed
// blocks it keeps in quarantine; glibc's, counting its mapped blocks too).
size_t liveHeapBytes() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
#endif
}

struct RateCase {
    float rate;
    int64_t memorySize;  // as tabulated; the reference's ring has this many samples
};
void PrintTo(const RateCase& k, std::ostream* os) { *os << k.rate << " Hz"; }


class MemorySize : public ::testing::TestWithParam<RateCase> {};

// A delay of (nearly) the memory size wraps to (nearly) no delay; half of it does not wrap.
// In Samples mode, Static Time, against a reference ring of the tabulated size.
TEST_P(MemorySize, WrapsAtTheTabulatedSize) {
    const RateCase& k = GetParam();
    ASSERT_EQ(bigdelaytest::memorySizeFor(k.rate), k.memorySize);
    for (double delay : {static_cast<double>(k.memorySize), k.memorySize / 2.0}) {
        const float value = static_cast<float>(delay / 10.0);
        Rig rig("big_delay", k.rate, 64);
        rig.list("Active", 1);
        rig.list("Mode", 0);
        rig.list("Time Mode", 2);
        rig.stream("Audio_In", signalAt);
        rig.value("Delay_Time", value);
        const auto out = rig.render(300);
        ReferenceDelay ref(k.memorySize);
        const double x = static_cast<double>(value) * bigdelaytest::kSamplesScale;
        bool anyNonZero = false;
        for (int64_t c = 0; c < 300; ++c) {
            const float want = ref.step(signalAt(c), x, false, false, 0, 0);
            ASSERT_EQ(out[c], want) << k.rate << " Hz, delay " << x << " at " << c;
            anyNonZero |= want != 0.0f;
        }
        // The full-size delay lands within a sample of the present; half of it is silence.
        EXPECT_EQ(anyNonZero, delay == static_cast<double>(k.memorySize)) << k.rate;
        EXPECT_EQ(inspect(rig.module).memorySize, static_cast<uint32_t>(k.memorySize));
    }
}

INSTANTIATE_TEST_SUITE_P(
    BigDelay, MemorySize,
    ::testing::Values(RateCase{44100, 1 << 23}, RateCase{48000, 1 << 23}, RateCase{48001, 1 << 24},
                      RateCase{96000, 1 << 24}, RateCase{96001, 1 << 25},
                      RateCase{192000, 1 << 25}, RateCase{192001, 1 << 26},
                      RateCase{384000, 1 << 26}, RateCase{768000, 1 << 26}),
    [](const auto& info) { return "rate" + std::to_string(static_cast<int>(info.param.rate)); });

TEST(BigDelayActive, OffAndOnZeroesTheMemoryAndKeepsFilterState) {
    // Fixed Time, 40 samples, Fbk 0.5, Damping 0.5 builds a non-zero filterState; Damping 1.0
    // from clock 1000 holds it. Active off at 2000, on at 3000.
    constexpr int kBlock = 64;
    constexpr int64_t kD = 40, kOff = 2000, kOn = 3000, kEnd = 4000;
    Rig rig("big_delay", 48000, kBlock);
    rig.plan("Active", {{0, host::Signal::constant(1)}, {kOff, host::Signal::constant(0)},
                        {kOn, host::Signal::constant(1)}});
    rig.list("Mode", 0);
    rig.list("Time Mode", 2);
    rig.value("Audio_In", 0.5f);
    rig.value("Delay_Time", 4.0f);
    rig.value("Fbk +/-10", 0.5f);
    rig.plan("Damping 0-10", {{0, host::Signal::constant(0.5f)}, {1000, host::Signal::constant(1.0f)}});

    auto before = rig.render(kOff);
    const auto held = inspect(rig.module);
    ASSERT_NE(held.memory, nullptr);
    ASSERT_NE(held.filterState, 0.0f);
    EXPECT_NE(before[kOff - 1], 0.0f);

    auto off = rig.render(kOn - kOff);
    for (float v : off) ASSERT_EQ(v, 0.0f);
    EXPECT_EQ(inspect(rig.module).memory, nullptr);

    auto on = rig.render(kEnd - kOn);
    const auto now = inspect(rig.module);
    ASSERT_NE(now.memory, nullptr);
    EXPECT_EQ(now.filterState, held.filterState);  // D = 1 holds it through the calls
    // writeIndex started at 0 and moved down once per sample since the switch.
    const uint32_t mask = now.memorySize - 1;
    EXPECT_EQ(now.writeIndex & mask, (0u - static_cast<uint32_t>(kEnd - kOn)) & mask);
    // A fresh, zeroed memory: nothing for kD samples, then input plus the held state fed back.
    for (int64_t c = 0; c < kD; ++c) ASSERT_EQ(on[c], 0.0f) << c;
    const float firstEcho = static_cast<float>(
        0.5f + ((static_cast<double>(held.filterState) * 0.5f - bigdelaytest::kGuard) + bigdelaytest::kGuard));
    EXPECT_EQ(on[kD], firstEcho);
    // Every slot not written since the switch is still 0.
    for (uint32_t i = 0; i < now.memorySize - static_cast<uint32_t>(kEnd - kOn); ++i) {
        const uint32_t slot = (now.writeIndex - i) & mask;  // unwritten slots lie below the write position
        if (now.memory[slot] != 0.0f) FAIL() << "slot " << slot << " not zeroed";
    }
}

TEST(BigDelayActive, SwitchingOffReleasesTheMemory) {
    constexpr size_t kMemoryBytes = sizeof(float) << 23;
    Rig rig("big_delay", 48000, 64);
    rig.plan("Active", {{0, host::Signal::constant(0)}, {64, host::Signal::constant(1)},
                        {128, host::Signal::constant(0)}});
    rig.render(64);
    const size_t off = liveHeapBytes();
    rig.render(64);
    const size_t on = liveHeapBytes();
    rig.render(64);
    const size_t offAgain = liveHeapBytes();
    EXPECT_GE(on, off + kMemoryBytes - (1u << 20));
    EXPECT_LE(offAgain, off + (1u << 20));
}

// The free address space of this process, in bytes, with `extra` to spare.
rlim_t addressSpaceLimit(size_t extra) {
    FILE* f = std::fopen("/proc/self/status", "r");
    char line[256];
    unsigned long long kb = 0;
    while (f != nullptr && std::fgets(line, sizeof line, f) != nullptr)
        if (std::sscanf(line, "VmSize: %llu kB", &kb) == 1) break;
    if (f != nullptr) std::fclose(f);
    return static_cast<rlim_t>(kb * 1024 + extra);
}

// In a child process whose address space cannot hold the 32 MiB memory: switching Active on
// leaves the module silent and static, without memory, asking to sleep.
void refusedAllocation() {
    Rig rig("big_delay", 48000, 64);
    rig.stream("Audio_In", signalAt);
    rig.value("Fbk +/-10", 0.5f);
    rig.list("Active", 1);
    rig.list("Sleep Mode", 1);
    struct rlimit limit{addressSpaceLimit(8u << 20), RLIM_INFINITY};
    if (setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(3);
    const auto out = rig.render(512);
    bool ok = inspect(rig.module).memory == nullptr;
    for (float v : out) ok &= v == 0.0f;
    for (auto& e : rig.statusEvents()) ok &= e.status == 1;
    ok &= !rig.statusEvents().empty() && !rig.sleepClocks().empty();
    std::_Exit(ok ? 0 : 1);
}

TEST(BigDelayActiveDeathTest, RefusedAllocationStaysSilent) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(refusedAllocation(), ::testing::ExitedWithCode(0), "");
}

// Delays no pin range allows: clamped to the 32-bit range before the split, NaN at its low
// end. Where they read, in Modulated Time (interpolated) and Static Time (whole samples).
struct WildDelay {
    const char* what;
    float value;        // Delay_Time sample value, Samples mode
    int64_t readsBack;  // the sample read: this many samples ago, modulo the memory
};
void PrintTo(const WildDelay& k, std::ostream* os) { *os << k.what; }


class WildDelays : public ::testing::TestWithParam<WildDelay> {};

TEST_P(WildDelays, StayInsideTheMemory) {
    const WildDelay& k = GetParam();
    constexpr int64_t kSize = 1 << 23;
    for (int mode : {0, 1}) {
        Rig rig("big_delay", 48000, 64);
        rig.list("Active", 1);
        rig.list("Mode", mode);
        rig.list("Time Mode", 2);
        rig.list("Sleep Mode", 1);  // the reload formula meets the value too
        rig.stream("Audio_In", signalAt);
        rig.stream("Delay_Time", [v = k.value](int64_t) { return v; });
        const auto out = rig.render(500);
        const int64_t back = ((k.readsBack % kSize) + kSize) % kSize;
        for (int64_t c = 0; c < 500; ++c) {
            const float want = c >= back ? signalAt(c - back) : 0.0f;
            ASSERT_EQ(out[c], want) << k.what << " mode " << mode << " at " << c;
        }
    }
}

constexpr float kInf = std::numeric_limits<float>::infinity();
INSTANTIATE_TEST_SUITE_P(
    BigDelay, WildDelays,
    ::testing::Values(
        WildDelay{"NaN: the current input", std::numeric_limits<float>::quiet_NaN(), 0},
        WildDelay{"+inf: 2^31 - 1, one slot short of a whole wrap", kInf, 2147483647},
        WildDelay{"3e9 samples: the same", 3e8f, 2147483647},
        WildDelay{"-inf: -2^31, a whole number of wraps", -kInf, -2147483648LL},
        WildDelay{"-1e30: the same", -1e29f, -2147483648LL},
        WildDelay{"-5 samples: the far end", -0.5f, -5}),
    [](const auto& info) { return bigdelaytest::testName(info.param.what); });

}  // namespace
