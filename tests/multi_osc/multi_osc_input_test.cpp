// Inputs far outside what a patch should send: every output stays finite and inside the
// tables' range, and nothing is read outside a table (the sanitizer build checks that).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "tests/support/module_test.h"

namespace {

using zrtest::Rig;
// Feeds one wild value at a time (NaN, infinity, huge numbers, out-of-list entries) into one pin
// of both oscillator libraries and checks every rendered sample. Each WildCase row names the pin,
// the value and whether it is static or streamed. The single test body builds a two-wave patch
// from it, sets the pin under test last, then renders ten blocks of 64.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

struct WildCase {
    const char* what;
    const char* pin;
    float value;
    bool streams;
    int waveform;   // of wave 1
    int pitchMode;  // 0 Oct, 2 Hz
    bool perSample; // a streaming root selects the per-sample path
};

class WildInputs : public ::testing::TestWithParam<WildCase> {};

TEST_P(WildInputs, OutputsStayFiniteAndBounded) {
    const WildCase& c = GetParam();
    for (const char* lib : {"multi_osc4", "multi_osc_out8"}) {
        Rig rig(lib, 48000, 64);
        rig.list("Active", 1);
        rig.list("# Active Waves", 2);
        rig.panel("Level 2", 10);
        rig.list("Waveform 1", c.waveform);
        // Wave 2 reads its Phase/PW pin as a pulse width with this waveform, so the rows on
        // "Phase/PW 2" reach the pulse code while wave 1 covers the phase offset.
        rig.list("Waveform 2", 11);
        rig.list("Pitch Mode", c.pitchMode);
        if (c.pitchMode == 2) rig.value("Root Pitch", 44.0f);
        if (c.perSample) rig.stream("Root Pitch", [](int64_t k) { return 0.5f + 1e-4f * (k % 50); });
        const float v = c.value;
        // A streamed value is wild at k = 0, 3, 6 and so on, and 0.25 between. Blocks start at 0,
        // 64, 128, where k % 3 is 0, 1, 2, so the wild sample falls first in some blocks and later
        // in others.
        if (c.streams)
            rig.stream(c.pin, [v](int64_t k) { return k % 3 == 0 ? v : 0.25f; });
        else if (std::string(c.pin).rfind("Harmonics", 0) == 0 || std::string(c.pin) == "Waveform 1")
            rig.list(c.pin, static_cast<int>(v));
        else
            rig.value(c.pin, v);
        for (const auto& out : rig.renderAll(640))
            for (size_t i = 0; i < out.size(); ++i) {
                // ASSERT leaves the test at the first bad sample, so a failure here also skips the
                // libraries still to come.
                ASSERT_TRUE(std::isfinite(out[i])) << c.what << " " << lib << " at " << i;
                ASSERT_LE(std::fabs(out[i]), 3.0f) << c.what << " " << lib << " at " << i;
            }
    }
}

// Rows are filled by position in the order of WildCase. The list-pin rows must hold finite values
// that fit an int, because the test casts them.
INSTANTIATE_TEST_SUITE_P(
    Cases, WildInputs,
    ::testing::Values(
        WildCase{"static NaN phase (phase word)", "Phase/PW 1", kNaN, false, 1, 0, false},
        WildCase{"static huge phase", "Phase/PW 1", 1e30f, false, 1, 0, false},
        WildCase{"static huge pulse width", "Phase/PW 2", -1e30f, false, 1, 0, false},
        WildCase{"streaming NaN phase (float reading)", "Phase/PW 1", kNaN, true, 1, 0, false},
        WildCase{"streaming infinite phase", "Phase/PW 1", -kInf, true, 1, 0, true},
        WildCase{"streaming huge pulse width", "Phase/PW 2", 1e30f, true, 1, 0, true},
        WildCase{"static huge tuning", "Tuning 1", 1e30f, false, 1, 0, false},
        WildCase{"static NaN tuning", "Tuning 1", kNaN, false, 1, 0, false},
        WildCase{"streaming infinite tuning, per sample", "Tuning 2", kInf, true, 1, 0, true},
        WildCase{"huge root in Hz", "Root Pitch", 1e30f, false, 1, 2, false},
        WildCase{"NaN root in Oct", "Root Pitch", kNaN, false, 1, 0, false},
        WildCase{"NaN frequency limit", "Freq Limit (Hz)", kNaN, false, 1, 0, false},
        WildCase{"harmonics beyond the list", "Harmonics 1", 1000, false, 1, 0, false},
        WildCase{"negative harmonics", "Harmonics 2", -7, false, 1, 0, false},
        WildCase{"waveform beyond the list", "Waveform 1", 300, false, 1, 0, false},
        WildCase{"negative waveform", "Waveform 1", -5, false, 1, 0, false},
        WildCase{"NaN drift depth", "Analogue Drift Depth", kNaN, false, 1, 0, false},
        WildCase{"streaming infinite drift depth", "Analogue Drift Depth", kInf, true, 1, 0, false},
        WildCase{"infinite sync samples, high accuracy", "Sync", kInf, true, 1, 0, false},
        WildCase{"NaN sync samples", "Sync", kNaN, true, 1, 2, true}));

}  // namespace
