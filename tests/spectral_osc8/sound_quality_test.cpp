// The global Sound Quality: any instance's change sets the table size of every instance of
// the library from its next call; an open at a new sample rate resets it to Normal.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/spectral_osc8/reference.h"

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;
constexpr int32_t kBlock = 64;

// Level 8 alone shows the table size best: on the Normal tables sin(8 theta) misses by up to
// 1.3e-4, on the High ones by under 3e-6 (plus 1e-6 output rounding).
constexpr double kHighBound = 64 * (M_PI / 8192) * (M_PI / 8192) + 1e-6;  // 1.0e-5
constexpr double kNormalAtLeast = 3e-5;  // reached within any 64 samples at 440 Hz

void setUp(host::Instance& m, int soundQualityFrom, int64_t switchAt = -1) {
    auto set = [&](const char* pin, float v) { m.setInput(m.pinIndex(pin), host::constantPlan(v)); };
    set("Active", 1);
    set("Level 8", 1.0f);
    host::InputPlan q{{0, host::Signal::constant(static_cast<float>(soundQualityFrom))}};
    if (switchAt >= 0) q.push_back({switchAt, host::Signal::constant(static_cast<float>(1 - soundQualityFrom))});
    m.setInput(m.pinIndex("Sound Quality"), q);
}

// Error against sin(8 theta) at 440 Hz (the increment as the pitch tables give it, so that
// only the cycle tables' accuracy shows), from clock `first` of `out`.
double maxError(const std::vector<float>& out, int64_t first, int64_t from, int64_t to) {
    const double inc = static_cast<float>(13.75 / 48000.0) * 32.0;
    double e = 0.0;
    for (int64_t c = from; c < to; ++c)
        e = std::max(e, std::fabs(out[c - first] - std::sin(kTwoPi * 8 * inc * c)));
    return e;
}

TEST(SoundQuality, OneInstancesChangeReachesTheOtherAtItsNextCall) {
    host::Host h;
    host::Patch patch(h, 48000, kBlock);
    auto lib = zrtest::deliverable("spectral_osc8");
    host::Instance& a = patch.add("a", lib);
    host::Instance& b = patch.add("b", lib);
    setUp(a, 0);        // a stays Normal on its own pin
    setUp(b, 0, 1000);  // b switches to High at clock 1000, mid-block
    const int out = a.pinIndex("Wave Out");
    auto r = patch.render(3000, {{"a", out}, {"b", out}});
    const auto& outA = r.channels[0];
    const auto& outB = r.channels[1];
    // b itself: Normal up to its change, High from the call that follows it.
    EXPECT_GT(maxError(outB, 0, 936, 1000), kNormalAtLeast);
    EXPECT_LT(maxError(outB, 0, 1000, 3000), kHighBound);
    // a: Normal before the block of the change, High from the block after it, though its
    // own Sound Quality says Normal (the last change wins).
    EXPECT_GT(maxError(outA, 0, 0, 960), kNormalAtLeast);
    EXPECT_LT(maxError(outA, 0, 1024, 3000), kHighBound);
}

TEST(SoundQuality, OpenAtANewRateResetsToNormal) {
    host::Host h;
    host::Patch patch(h, 48000, kBlock);
    host::Instance& a = patch.add("a", zrtest::deliverable("spectral_osc8"));
    setUp(a, 1);  // High from its first status change
    const int out = a.pinIndex("Wave Out");
    auto r1 = patch.render(1000, {{"a", out}});
    EXPECT_LT(maxError(r1.channels[0], 0, 0, 1000), kHighBound);
    {
        // Another instance opened at the same rate leaves the tables as they are ...
        host::Host h2;
        host::Patch same(h2, 48000, kBlock);
        same.add("c", zrtest::deliverable("spectral_osc8"));
        same.open();
        auto r2 = patch.render(1000, {{"a", out}});
        EXPECT_LT(maxError(r2.channels[0], 1000, 1000, 2000), kHighBound);
    }
    {
        // ... one opened at another rate rebuilds them at the Normal size. (a's static
        // increment was computed at its status change and is unchanged.)
        host::Host h3;
        host::Patch other(h3, 44100, kBlock);
        other.add("d", zrtest::deliverable("spectral_osc8"));
        other.open();
        auto r3 = patch.render(1000, {{"a", out}});
        EXPECT_GT(maxError(r3.channels[0], 2000, 2000, 3000), kNormalAtLeast);
    }
    // Leave the process-wide tables at this program's usual rate for the tests that follow.
    host::Host h4;
    host::Patch back(h4, 48000, kBlock);
    back.add("e", zrtest::deliverable("spectral_osc8"));
    back.open();
}

// A Sound Quality value outside the list leaves the tables as they are.
TEST(SoundQuality, UnknownValueChangesNothing) {
    zrtest::Rig rig("spectral_osc8", 48000, kBlock);
    setUp(rig.module, 1);
    rig.plan("Sound Quality", {{0, host::Signal::constant(1)}, {500, host::Signal::constant(2)}});
    const auto out = rig.render(2000);
    EXPECT_LT(maxError(out, 0, 0, 2000), kHighBound);
}

}  // namespace
