// The bridge as hosts drive it beyond the sound: the worker that carries big_delay's Active,
// what a host may get wrong (a rate the tables do not serve, NULL ports, run(0), run() before
// activate(), values outside a control's range, in-place buffers), activations after the
// first, and many instances at several rates and block lengths, also on several threads.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/lv2/lv2_rig.h"

namespace {

using lv2test::Plugin;
using HostSetup = lv2test::Setup;
using Worker = lv2test::Setup::Worker;

const std::vector<std::string> kPlugins = {"vol_add",       "audio_osc_a", "multi_osc4", "multi_osc_out8",
                                           "spectral_osc8", "big_delay",   "line_drop"};
constexpr float kSentinel = 12345.0f;

void fill(std::vector<float>& b, float v) { std::fill(b.begin(), b.end(), v); }

// big_delay fed a constant 0.5, 480 samples of delay (10 ms at 48 kHz), Active switched on
// after ten blocks; returns the first output sample (from the switch) that is not zero, and
// the output. Without its dry signal, as the module plays.
struct DelayRun {
    std::vector<float> out;
    int64_t firstSound = -1;
};

DelayRun switchOnBigDelay(Worker worker, int waitBlocks, float dryLevel = 0.0f) {
    Plugin p("big_delay", 48000, {64, 64, worker, true});
    p.connectAll();
    fill(p.audio("audio_in"), 0.5f);
    p.control("delay_time") = 0.01f;
    p.control("active") = 0;
    p.control("dry_level") = dryLevel;
    p.activate();
    DelayRun r;
    for (int b = 0; b < 40; ++b) {
        if (b == 10) p.control("active") = 1;
        p.run(64);
        if (b == 10 + waitBlocks) p.runJobs();
        for (float v : p.output(64)) r.out.push_back(v);
    }
    for (size_t k = 640; k < r.out.size(); ++k)
        if (r.out[k] != 0.0f) {
            r.firstSound = static_cast<int64_t>(k) - 640;
            break;
        }
    return r;
}

TEST(BridgeWorker, BigDelayActiveGoesToTheWorkerAndTheModuleWaits) {
    // Without a worker the switch takes effect in the run that carries it: sound after the
    // delay. A worker that runs the job at once gives the same samples.
    const DelayRun none = switchOnBigDelay(Worker::None, 0);
    // 480.00002 samples, read interpolated: the first sample blends the step's two sides.
    EXPECT_EQ(none.firstSound, 480);
    EXPECT_EQ(switchOnBigDelay(Worker::Immediate, 0).out, none.out);
    // A worker that takes four blocks: silence meanwhile, and the module, not called during
    // them, starts its delay line when the worker is done.
    const DelayRun late = switchOnBigDelay(Worker::Deferred, 3);
    EXPECT_EQ(late.firstSound, none.firstSound + 4 * 64);
    for (size_t k = 640 + 4 * 64 + 481; k < late.out.size(); ++k) ASSERT_EQ(late.out[k], 0.5f) << k;
}

// The dry signal the bridge adds beside big_delay's echoes: the input times the level / 10,
// added to what the module gives, while Active is off and while the worker has the module too
// (an insert never drops the track).
TEST(BridgeInsert, TheDryLevelAddsTheInputBesideTheEchoes) {
    const DelayRun wet = switchOnBigDelay(Worker::Deferred, 3);
    for (float level : {10.0f, 3.7f}) {
        const float gain = static_cast<float>(static_cast<double>(level) / 10.0);
        const DelayRun mixed = switchOnBigDelay(Worker::Deferred, 3, level);
        ASSERT_EQ(mixed.out.size(), wet.out.size());
        for (size_t k = 0; k < wet.out.size(); ++k) ASSERT_EQ(mixed.out[k], wet.out[k] + gain * 0.5f) << level << " " << k;
    }
    // At full level the dry signal passes unchanged: 0.5 before the switch and during the
    // worker's four blocks, 1.0 once the echo is there.
    const DelayRun full = switchOnBigDelay(Worker::Deferred, 3, 10.0f);
    EXPECT_EQ(full.out[0], 0.5f);
    EXPECT_EQ(full.out[640 + 4 * 64], 0.5f);
    EXPECT_EQ(full.out.back(), 1.0f);
}

TEST(BridgeInsert, AtItsDefaultsBigDelayEchoesBesideTheSignal) {
    // Active on and the dry signal at full level, as a host makes the plug-in; a second's
    // echo (the module's default) of a ramp in place: the input and the output share a buffer.
    Plugin p("big_delay", 48000, {256, 256, Worker::None, true});
    p.connectAll();
    EXPECT_EQ(p.control("active"), 1.0f);
    EXPECT_EQ(p.control("dry_level"), 10.0f);
    std::vector<float> shared(256);
    p.connect(p.port("audio_in"), shared.data());
    p.connect(p.port("dly_out"), shared.data());
    p.activate();
    std::vector<float> out;
    for (int b = 0; b < 210; ++b) {  // 53760 samples: the echo of the ramp too
        for (size_t k = 0; k < shared.size(); ++k) shared[k] = b < 20 ? 0.001f * static_cast<float>(k % 100) : 0.0f;
        const std::vector<float> in = shared;
        p.run(256);
        for (size_t k = 0; k < shared.size(); ++k) out.push_back(shared[k] - in[k]);  // the echoes
    }
    for (size_t k = 0; k < 48000; ++k) ASSERT_EQ(out[k], 0.0f) << k;  // the signal alone, unchanged
    double echo = 0;
    for (size_t k = 48000; k < 48000 + 20 * 256; ++k) echo += std::fabs(out[k]);
    EXPECT_GT(echo, 100.0);
}

TEST(BridgeWorker, OnlyInputsThatAllocateGoThroughIt) {
    // audio_osc_a's Active allocates nothing: it changes inside run(), with a worker present.
    Plugin p("audio_osc_a", 48000, {64, 64, Worker::Deferred, true});
    p.connectAll();
    p.activate();
    p.run(64);
    p.control("active") = 1;
    p.run(64);
    EXPECT_EQ(p.jobsWaiting(), 0u);
    double level = 0;
    for (float v : p.output(64)) level += std::fabs(v);
    EXPECT_GT(level, 1.0);
}

TEST(BridgeBadInput, RatesTheTablesDoNotServeAreRefused) {
    for (const std::string& name : kPlugins) {
        for (double rate : {0.0, 7999.0, 384001.0, 44100.5, -48000.0, 1e9, std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::infinity()})
            EXPECT_FALSE(Plugin(name, rate).made()) << name << " at " << rate;
        for (double rate : {8000.0, 384000.0}) EXPECT_TRUE(Plugin(name, rate).made()) << name << " at " << rate;
    }
}

TEST(BridgeBadInput, AFeatureTheHostNeverFilledIn) {
    // lv2file 0.95 did this to big_delay, whose description names a worker interface: the
    // bridge read the URI and crashed. Now the feature is skipped and the rest still read.
    for (const std::string& name : kPlugins) {
        Plugin p(name, 48000, {256, 256, Worker::Immediate, true, true});
        ASSERT_TRUE(p.made()) << name;
        p.connectAll();
        p.activate();
        p.run(256);
    }
    // The block length from the options still counts: sound equal to a host that passes no
    // such feature.
    auto render = [](bool unfilled) {
        Plugin p("audio_osc_a", 48000, {256, 256, Worker::None, true, unfilled});
        p.connectAll();
        p.control("active") = 1;
        p.control("pitchmod_accuracy") = 0;  // block accurate: the block length shows
        fill(p.audio("pitch_mod"), 0.0f);
        for (size_t k = 1; k < p.audio("pitch_mod").size(); ++k)
            p.audio("pitch_mod")[k] = 0.2f * static_cast<float>(std::sin(0.003 * static_cast<double>(k)));
        p.activate();
        p.run(1024);
        return p.output(1024);
    };
    EXPECT_EQ(render(true), render(false));
}

TEST(BridgeBadInput, RunBeforeActivateRunZeroAndNullPorts) {
    for (const std::string& name : kPlugins) {
        {
            // Nothing connected at all: runs without touching memory.
            Plugin p(name, 48000);
            ASSERT_TRUE(p.made());
            p.activate();
            p.run(64);
            p.run(0);
        }
        Plugin p(name, 48000);
        p.connectAll();
        const std::string out = p.layout().ports[static_cast<size_t>(p.layout().outputs[0].second)].symbol;
        fill(p.audio(out), kSentinel);
        p.run(64);  // before activate: silence
        for (float v : p.output(64)) ASSERT_EQ(v, 0.0f) << name;
        p.activate();
        fill(p.audio(out), kSentinel);
        p.run(0);  // nothing happens
        for (float v : p.output(64)) ASSERT_EQ(v, kSentinel) << name;
        p.deactivate();
        p.run(64);  // after deactivate: silence
        for (float v : p.output(64)) ASSERT_EQ(v, 0.0f) << name;
    }
}

// vol_add: Out = Signal_In x Level / 10 + Add.
std::vector<float> volAdd(const std::function<void(Plugin&)>& setUp) {
    Plugin p("vol_add", 48000);
    p.connectAll();
    fill(p.audio("signal_in"), 0.5f);
    setUp(p);
    p.activate();
    p.run(64);
    return p.output(64);
}

TEST(BridgeBadInput, NullInputsReadAsSilenceAndDefaults) {
    const std::vector<float> half(64, 0.5f);
    // The level knob left unconnected reads its default, 10 (a gain of 1).
    EXPECT_EQ(volAdd([](Plugin& p) { p.connect(p.port("level_10_100"), nullptr); }), half);
    // The signal left unconnected reads as silence.
    EXPECT_EQ(volAdd([](Plugin& p) { p.connect(p.port("signal_in"), nullptr); }), std::vector<float>(64, 0.0f));
    // A modulation input left unconnected adds nothing.
    EXPECT_EQ(volAdd([](Plugin& p) { p.connect(p.port("level_10_100_mod"), nullptr); }), half);
    // A port index the plug-in does not have is ignored.
    EXPECT_EQ(volAdd([](Plugin& p) { p.connect(999, nullptr); }), half);
}

TEST(BridgeBadInput, ControlsAreHeldToTheirRanges) {
    auto level = [](float v) { return volAdd([v](Plugin& p) { p.control("level_10_100") = v; }); };
    EXPECT_EQ(level(1000.0f), level(10.0f));
    EXPECT_EQ(level(-1000.0f), level(-10.0f));
    EXPECT_EQ(level(std::numeric_limits<float>::quiet_NaN()), level(10.0f));
    EXPECT_EQ(level(5.0f), std::vector<float>(64, 0.25f));
    auto mode = [](float v) {
        return volAdd([v](Plugin& p) {
            p.control("level_10_100") = 5.0f;
            p.control("volume_mode") = v;
        });
    };
    EXPECT_EQ(mode(7.0f), mode(1.0f));   // beyond the last entry: the last
    EXPECT_EQ(mode(-3.0f), mode(0.0f));  // below the first: the first
    EXPECT_EQ(mode(0.6f), mode(1.0f));   // between: the nearest
    EXPECT_NE(mode(1.0f), mode(0.0f));
}

TEST(BridgeBadInput, InPlaceBuffers) {
    Plugin p("vol_add", 48000);
    p.connectAll();
    std::vector<float> shared(64);
    for (size_t k = 0; k < shared.size(); ++k) shared[k] = 0.01f * static_cast<float>(k);
    const std::vector<float> in = shared;
    p.connect(p.port("signal_in"), shared.data());
    p.connect(p.port("out"), shared.data());
    p.control("level_10_100") = 5.0f;
    p.activate();
    p.run(64);
    for (size_t k = 0; k < shared.size(); ++k) ASSERT_EQ(shared[k], in[k] * 0.5f);
}

TEST(BridgeLifecycle, EveryActivationStartsAFreshModule) {
    Plugin p("audio_osc_a", 48000, {64, 64, Worker::None, true});
    p.connectAll();
    p.control("active") = 1;
    p.control("waveform_a") = 1;
    auto first = [&] {
        p.activate();
        std::vector<float> out;
        for (int b = 0; b < 4; ++b) {
            p.run(64);
            for (float v : p.output(64)) out.push_back(v);
        }
        p.deactivate();
        return out;
    };
    const std::vector<float> once = first();
    p.activate();
    p.run(100);  // the oscillator moves on
    p.deactivate();
    EXPECT_EQ(first(), once);
}

// The sanitizer build runs this with the address and undefined-behaviour checks: many
// instances at once, at three rates and three block lengths, every input streaming.
TEST(BridgeLifecycle, ManyInstancesRatesAndBlockLengths) {
    for (double rate : {44100.0, 48000.0, 96000.0})
        for (int32_t block : {1, 64, 4096}) {
            std::vector<std::unique_ptr<Plugin>> live;
            for (const std::string& name : kPlugins)
                for (int copy = 0; copy < 2; ++copy) {
                    live.push_back(std::make_unique<Plugin>(name, rate, HostSetup{block, block, Worker::Immediate, true}));
                    Plugin& p = *live.back();
                    ASSERT_TRUE(p.made());
                    p.connectAll();
                    for (const bridge::Port& port : p.layout().ports) {
                        if (port.type != bridge::PortType::AudioIn) continue;
                        std::vector<float>& b = p.audio(port.symbol);
                        for (size_t k = 0; k < b.size(); ++k)
                            b[k] = 0.05f * static_cast<float>(std::sin(0.01 * static_cast<double>(k + port.index)));
                    }
                    for (const bridge::Port& port : p.layout().ports)
                        if (port.symbol == "active") p.control("active") = 1;
                    p.activate();
                }
            for (uint32_t n : {static_cast<uint32_t>(block), std::min<uint32_t>(2 * block + 3, 8192), 1u})
                for (auto& p : live) {
                    p->run(n);
                    for (size_t o = 0; o < p->layout().outputs.size(); ++o)
                        for (float v : p->output(n, o)) ASSERT_TRUE(std::isfinite(v));
                }
            while (!live.empty()) live.pop_back();
        }
}

TEST(BridgeLifecycle, InstancesMadeAndRunOnSeveralThreads) {
    for (const std::string& name : kPlugins) lv2test::layoutOf(name);  // the rig's own tables, once
    std::vector<std::thread> threads;
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &failures] {
            for (int round = 0; round < 3; ++round) {
                Plugin p(kPlugins[static_cast<size_t>(t + round) % kPlugins.size()], 48000, {256, 256, Worker::Immediate, true});
                if (!p.made()) {
                    ++failures[static_cast<size_t>(t)];
                    continue;
                }
                p.connectAll();
                p.activate();
                for (int b = 0; b < 8; ++b) p.run(256);
            }
        });
    for (std::thread& th : threads) th.join();
    for (int f : failures) EXPECT_EQ(f, 0);
}

}  // namespace
