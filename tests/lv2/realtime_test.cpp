// run() allocates and frees nothing for any plug-in: knobs turning, list values changing,
// modulation streaming and stopping, runs of every length, big_delay's Active switched
// through the worker (whose job, run outside the count, allocates the delay memory), an
// instrument's MIDI events (up to 10,000 in one run, at every sample of it). Its own
// program: it replaces the global allocation functions, which the bridge and the module
// libraries it loads then use too.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/lv2/lv2_rig.h"
#include "tests/support/allocation_counter.h"

namespace {

using lv2test::MidiMessage;
using lv2test::Plugin;

// Notes, bends and bad bytes spread over a run of `frames`; every third run 10,000 events.
std::vector<MidiMessage> keysFor(int k, uint32_t frames) {
    std::vector<MidiMessage> events;
    const int n = k % 3 == 0 ? 10000 : 12;
    for (int e = 0; e < n; ++e) {
        const auto frame = static_cast<int64_t>(static_cast<uint64_t>(e) * frames / static_cast<uint64_t>(n));
        const auto key = static_cast<uint8_t>((e * 37 + k) % 128);
        switch (e % 6) {
        case 0: events.push_back({frame, {0x90, key, 100}}); break;
        case 1: events.push_back({frame, {0xE0, key, static_cast<uint8_t>(e % 128)}}); break;
        case 2: events.push_back({frame, {0x80, key, 0}}); break;
        case 3: events.push_back({frame, {0xF0, 1, 2, 3, 0xF7}}); break;
        case 4: events.push_back({frame, {key, 100}}); break;  // running status
        default: events.push_back({frame, {0x91, key, 0}}); break;
        }
    }
    return events;
}

class Realtime : public ::testing::TestWithParam<std::string> {};

TEST_P(Realtime, RunNeitherAllocatesNorFrees) {
    Plugin p(GetParam(), 48000, {256, 8192, lv2test::Setup::Worker::Deferred, true});
    ASSERT_TRUE(p.made());
    p.connectAll();
    for (const bridge::Port& port : p.layout().ports)
        if (port.symbol == "active") p.control("active") = 1;
    p.activate();
    p.run(256);
    const bool instrument = p.layout().instrument.present();

    long during = 0;
    const uint32_t runs[] = {256, 1, 100, 4096, 257, 8192, 64};
    for (int k = 0; k < 60; ++k) {
        // Between runs, as a host's other threads would: new values, new samples.
        for (const bridge::Port& port : p.layout().ports) {
            if (port.type == bridge::PortType::Control) {
                float& v = p.control(port.symbol);
                if (port.enumeration && !port.scalePoints.empty())
                    v = static_cast<float>(port.scalePoints[static_cast<size_t>(k + port.index) % port.scalePoints.size()].value);
                else
                    v = static_cast<float>(port.minimum + (port.maximum - port.minimum) * ((k % 5) / 4.0));
            } else if (port.type == bridge::PortType::AudioIn) {
                std::vector<float>& b = p.audio(port.symbol);
                const bool still = k % 3 == 2;
                for (size_t i = 0; i < b.size(); ++i)
                    b[i] = still ? 0.0f : 0.1f * static_cast<float>(std::sin(0.001 * static_cast<double>(i * (port.index + 1))));
            }
        }
        if (instrument) p.midi(keysFor(k, runs[k % 7]));
        {
            zrtest::AllocationCounter c;
            p.run(runs[k % 7]);
            during += c.count();
        }
        p.runJobs();
    }
    EXPECT_EQ(during, 0);
}

INSTANTIATE_TEST_SUITE_P(Plugins, Realtime,
                         ::testing::Values("vol_add", "audio_osc_a", "multi_osc4", "multi_osc_out8", "spectral_osc8",
                                           "big_delay", "line_drop"),
                         [](const auto& info) { return info.param; });

TEST(Realtime, TheCountSeesTheDelayMemory) {
    // Without a worker big_delay's Active is carried out inside run(): the count must see it.
    Plugin p("big_delay", 48000, {256, 256, lv2test::Setup::Worker::None, true});
    p.connectAll();
    p.control("active") = 0;  // the plug-in starts ON
    p.activate();
    p.run(256);
    p.control("active") = 1;
    zrtest::AllocationCounter c;
    p.run(256);
    EXPECT_GT(c.count(), 0);
}

}  // namespace
