// big_delay's Delay_Time through the bridge, loaded as hosts load it: a control value beyond
// what the module's memory holds in the current Time Mode at the host's rate is held to the
// end of the memory (it would otherwise wrap to a short echo), its "used" output shows the
// value the module takes, and the hold follows a Time Mode changed while it runs.
#include <gtest/gtest.h>

#include <vector>

#include "tests/lv2/lv2_rig.h"

namespace {

constexpr uint32_t kRun = 4000;

struct Step {
    float timeMode;
    float delayTime;  // the control, in panel units as typed
    float used;       // what "delay_time_used" shows
    int64_t echoAt;   // the click's echo within the render, or -1 for none
};

struct ReachCase {
    const char* what;
    double rate;
    std::vector<Step> steps;  // each for one render of 3 x kRun samples, a click at its start
};
void PrintTo(const ReachCase& k, std::ostream* os) { *os << k.what; }

class DelayTimeReach : public ::testing::TestWithParam<ReachCase> {};

TEST_P(DelayTimeReach, IsHeldToTheMemoryAndShown) {
    const ReachCase& k = GetParam();
    lv2test::Plugin p("big_delay", k.rate, {});
    ASSERT_TRUE(p.made());
    p.connectAll();
    p.control("active") = 1;
    p.control("mode") = 0;  // Static Time: whole samples, each echo one sample
    p.control("dry_level") = 0;  // the echoes alone, as the module gives them
    p.activate();
    for (const Step& s : k.steps) {
        p.control("time_mode") = s.timeMode;
        p.control("delay_time") = s.delayTime;
        std::vector<float> out;
        for (int run = 0; run < 3; ++run) {
            std::vector<float>& in = p.audio("audio_in");
            std::fill(in.begin(), in.begin() + kRun, 0.0f);
            in[0] = run == 0 ? 1.0f : 0.0f;
            p.run(kRun);
            const std::vector<float> b = p.output(kRun);
            out.insert(out.end(), b.begin(), b.end());
            EXPECT_EQ(p.control("delay_time_used"), s.used) << "Time Mode " << s.timeMode << ", " << s.delayTime;
        }
        for (int64_t c = 0; c < static_cast<int64_t>(out.size()); ++c)
            ASSERT_EQ(out[static_cast<size_t>(c)], c == s.echoAt ? 1.0f : 0.0f)
                << "Time Mode " << s.timeMode << ", Delay_Time " << s.delayTime << ", sample " << c;
    }
}

// Each step's click is the only sound in the memory (the echoes of earlier steps lie far
// behind it).
INSTANTIATE_TEST_SUITE_P(
    Lv2, DelayTimeReach,
    ::testing::Values(
        // 175 s wraps to an echo after 11392 samples; held, it lies at the memory's end.
        ReachCase{"seconds_48k", 48000, {{0, 175.0f, 174.76263f, -1}, {0, 0.15625f, 0.15625f, 7500}}},
        // 44.1 kHz holds more than the pin's 174 s: 180 is taken as it is.
        ReachCase{"seconds_44k", 44100, {{0, 180.0f, 180.0f, -1}, {0, 200.0f, 190.21783f, -1}}},
        // 175 and 300 ms are no seconds: taken; 175000 ms are beyond the memory.
        ReachCase{"milliseconds", 48000,
                  {{1, 175.0f, 175.0f, 8400}, {1, 200.0f, 200.0f, 9600}, {1, 175000.0f, 174762.64f, -1}}},
        // 92 samples past the memory would echo after 92 samples; above 48 kHz the memory
        // doubles and takes them.
        ReachCase{"samples", 48000, {{2, 8388700.0f, 8388607.0f, -1}, {2, 9000.0f, 9000.0f, 9000}}},
        ReachCase{"samples_48001", 48001, {{2, 8388700.0f, 8388700.0f, -1}}},
        // The same control value held or not as the Time Mode changes under it.
        ReachCase{"mode_changes", 48000,
                  {{1, 300000.0f, 174762.64f, -1}, {2, 300000.0f, 300000.0f, -1}, {0, 300000.0f, 174.76263f, -1}}}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
