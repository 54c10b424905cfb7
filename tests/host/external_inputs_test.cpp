// Inputs fed from outside: the statuses they report from their samples, and renders that
// match the same inputs given as plans.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "host/error.h"
#include "host/external_inputs.h"
#include "tests/support/module_test.h"

namespace {

using host::ExternalInputs;
using Kind = ExternalInputs::Kind;

// vol_add tells its input statuses through its output: it transmits streaming while
// Signal_In or Level streams and static otherwise, at the clock of each input status change.
// Signal_In is fed as a sum (a knob at 0 plus the samples) unless told otherwise.
struct VolAdd {
    explicit VolAdd(int32_t block = 64, Kind signalKind = Kind::Sum)
        : m(h, zrtest::deliverable("vol_add"), "m", 48000, block), in(m) {
        m.setLog(&log);
        in.add(m.pinIndex("Signal_In"), signalKind);
        in.add(m.pinIndex("Level: 10=100%"), Kind::Sum);
        in.add(m.pinIndex("Add"), Kind::Sum);
        in.add(m.pinIndex("Volume Mode"), Kind::List);
        in.setSum(level(), 0.5f, nullptr);
    }
    int signal() const { return m.pinIndex("Signal_In"); }
    int level() const { return m.pinIndex("Level: 10=100%"); }
    int mode() const { return m.pinIndex("Volume Mode"); }
    void start() {
        in.start(0);
        started = log.size();
    }
    // (clock, status) of every output status since the initial statuses.
    std::vector<std::pair<int64_t, int>> laterStatuses() const {
        std::vector<std::pair<int64_t, int>> out;
        for (size_t k = started; k < log.size(); ++k)
            if (log[k].kind == host::LogEvent::Kind::Status) out.emplace_back(log[k].t, log[k].status);
        return out;
    }
    int sleeps() const {
        int n = 0;
        for (const auto& e : log) n += e.kind == host::LogEvent::Kind::Sleep;
        return n;
    }

    host::Host h;
    host::Instance m;
    ExternalInputs in;
    std::vector<host::LogEvent> log;
    size_t started = 0;
};

// What a host hands over per block: the signal's samples from a clock-indexed function
// (nullptr: none), the level knob and modulation, the volume mode.
struct Feed {
    std::function<const float*(int64_t clock, int32_t count, std::vector<float>& store)> signal;
    std::function<float(int64_t clock)> levelKnob;
    std::function<const float*(int64_t clock, int32_t count, std::vector<float>& store)> levelMod;
    std::function<float(int64_t clock)> mode;
};

struct StatusCase {
    std::string name;
    int32_t blockSize;
    int32_t hostBlock;
    int64_t samples;
    Feed feed;
    std::vector<std::pair<int64_t, int>> expected;  // output statuses after clock 0
};

void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }

std::function<const float*(int64_t, int32_t, std::vector<float>&)> samplesOf(std::function<float(int64_t)> f) {
    return [f](int64_t clock, int32_t count, std::vector<float>& store) {
        store.resize(static_cast<size_t>(count));
        for (int32_t k = 0; k < count; ++k) store[static_cast<size_t>(k)] = f(clock + k);
        return store.data();
    };
}

float moving(int64_t t) { return 0.25f + 0.2f * static_cast<float>(std::cos(0.01 * static_cast<double>(t))); }

class ExternalStatus : public ::testing::TestWithParam<StatusCase> {};

TEST_P(ExternalStatus, ReportedFromTheSamples) {
    const StatusCase& c = GetParam();
    VolAdd v(c.blockSize);
    std::vector<float> signalStore, levelStore;
    bool started = false;
    for (int64_t t = 0; t < c.samples; t += c.hostBlock) {
        const auto n = static_cast<int32_t>(std::min<int64_t>(c.hostBlock, c.samples - t));
        v.in.setSamples(v.signal(), c.feed.signal ? c.feed.signal(t, n, signalStore) : nullptr);
        v.in.setSum(v.level(), c.feed.levelKnob ? c.feed.levelKnob(t) : 0.5f,
                    c.feed.levelMod ? c.feed.levelMod(t, n, levelStore) : nullptr);
        v.in.setList(v.mode(), c.feed.mode ? c.feed.mode(t) : 0.0f);
        if (!started) {
            v.start();
            started = true;
        }
        v.in.render(t, n);
    }
    EXPECT_EQ(v.laterStatuses(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExternalStatus,
    ::testing::Values(
        // A stream that begins inside a block streams from its first moving sample.
        StatusCase{"StreamFromItsFirstSample", 64, 64, 640,
                   {samplesOf([](int64_t t) { return t < 200 ? 0.0f : moving(t); }), {}, {}, {}},
                   {{200, 2}}},
        // One-sample blocks: a stream never holds a value long enough to look static.
        StatusCase{"ShortBlocksKeepAStreamStreaming", 1, 1, 3000,
                   {samplesOf([](int64_t t) { return static_cast<float>((t / 40) % 5) * 0.1f; }), {}, {}, {}},
                   {{40, 2}}},
        // Still from 1000: the first whole block after a block's worth of still samples.
        StatusCase{"StreamThatStopsIsStaticAfterAWholeBlock", 64, 64, 2048,
                   {samplesOf([](int64_t t) { return t < 1000 ? moving(t) : 0.125f; }), {}, {}, {}},
                   {{0, 2}, {1024, 1}}},
        // The same with a host block of 16: a block's worth of samples, not one host block.
        StatusCase{"ShortHostBlocksWaitForTheModulesBlock", 64, 16, 2048,
                   {samplesOf([](int64_t t) { return t < 1000 ? moving(t) : 0.125f; }), {}, {}, {}},
                   {{0, 2}, {1056, 1}}},
        // A NaN held still is static: values are compared bit for bit.
        StatusCase{"HeldNaNIsStatic", 64, 64, 640,
                   {samplesOf([](int64_t) { return std::numeric_limits<float>::quiet_NaN(); }), {}, {}, {}},
                   {{0, 2}, {64, 1}}},
        // A knob turned with nothing modulating it: static with the new value at once.
        StatusCase{"KnobTurnIsStaticAtOnce", 64, 32, 1024,
                   {samplesOf([](int64_t) { return 0.5f; }), [](int64_t t) { return t < 320 ? 0.5f : 0.25f; }, {}, {}},
                   {{0, 2}, {32, 1}, {320, 1}}},
        // The same knob while its modulation streams: nothing new to report.
        StatusCase{"KnobTurnWhileModulatedStreams", 64, 64, 1024,
                   {samplesOf([](int64_t) { return 0.5f; }), [](int64_t t) { return t < 320 ? 0.5f : 0.25f; },
                    samplesOf(moving), {}},
                   {{0, 2}, {0, 2}, {64, 2}}},
        // A list value changes at the start of the block that carries it.
        StatusCase{"ListChangeAtItsBlock", 64, 64, 640,
                   {samplesOf([](int64_t) { return 0.5f; }), {}, {}, [](int64_t t) { return t < 320 ? 0.0f : 1.0f; }},
                   {{0, 2}, {64, 1}, {320, 1}}}),
    [](const auto& info) { return info.param.name; });

// Signal_In static at 0.5 and Level modulated by a stream from clock 0: vol_add's first
// transmissions at clock 0 come from the initial statuses, the stream's status follows.
TEST(ExternalInputs, StartDeliversTheInitialStatusesBeforeAnyBlock) {
    VolAdd v;
    v.in.start(0);
    const int out = v.m.pinIndex("Out");
    EXPECT_EQ(v.m.outputStatus(out), SE_STATUS_ONE_OFF);  // gain 0, add 0: static zero
    EXPECT_FALSE(v.log.empty());
    for (const auto& e : v.log) EXPECT_EQ(e.t, 0);
}

TEST(ExternalInputs, SilentInputSleeps) {
    VolAdd v;
    v.start();
    for (int64_t t = 0; t < 640; t += 64) v.in.render(t, 64);
    EXPECT_EQ(v.sleeps(), 1);
    EXPECT_TRUE(v.laterStatuses().empty());
}

// A stream streams from the start, through silence (given as samples or as none) and
// movement alike: no status after the first, and the module never sleeps.
TEST(ExternalInputs, AStreamStreamsWhateverItsSamplesHold) {
    for (const bool none : {false, true}) {
        VolAdd v(64, Kind::Stream);
        v.start();
        EXPECT_EQ(v.m.outputStatus(v.m.pinIndex("Out")), SE_STATUS_STREAMING);
        std::vector<float> block(64);
        for (int64_t t = 0; t < 4096; t += 64) {
            for (int k = 0; k < 64; ++k) block[static_cast<size_t>(k)] = t >= 1024 && t < 1280 ? moving(t + k) : 0.0f;
            v.in.setSamples(v.signal(), none && block[0] == 0.0f ? nullptr : block.data());
            v.in.render(t, 64);
        }
        EXPECT_EQ(v.m.outputStatus(v.m.pinIndex("Out")), SE_STATUS_STREAMING) << none;
        EXPECT_TRUE(v.laterStatuses().empty()) << none;
        EXPECT_EQ(v.sleeps(), 0) << none;
    }
}

TEST(ExternalInputs, RefusesPinsItCannotFeed) {
    VolAdd v;
    EXPECT_THROW(v.in.add(v.m.pinIndex("Out"), Kind::Stream), host::Error);
    EXPECT_THROW(v.in.add(v.signal(), Kind::Stream), host::Error);   // twice
    EXPECT_THROW(v.in.setSamples(99, nullptr), host::Error);
    EXPECT_THROW(v.m.setInput(v.signal(), host::constantPlan(1.0f)), host::Error);
    host::Host h;
    host::Instance other(h, zrtest::deliverable("vol_add"), "o", 48000, 64);
    ExternalInputs in(other);
    EXPECT_THROW(in.add(other.pinIndex("Volume Mode"), Kind::Sum), host::Error);
    EXPECT_THROW(in.add(other.pinIndex("Add"), Kind::List), host::Error);
}

// A list change carried out between blocks lands where a change at the next block's start
// would: same samples, same statuses.
TEST(ExternalInputs, ListDeliveredBetweenBlocksEqualsAChangeAtTheBlock) {
    std::vector<float> ramp(64);
    auto run = [&](bool between) {
        VolAdd v;
        std::vector<float> out;
        v.in.start(0);
        for (int64_t t = 0; t < 1280; t += 64) {
            for (int k = 0; k < 64; ++k) ramp[static_cast<size_t>(k)] = moving(t + k);
            v.in.setSamples(v.signal(), ramp.data());
            v.in.setSum(v.level(), 0.8f, nullptr);
            const float mode = t < 640 ? 0.0f : 1.0f;
            if (between && t == 640) v.in.deliverList(v.mode(), mode, t);
            v.in.setList(v.mode(), mode);
            v.in.render(t, 64);
            const float* b = v.m.buffer(v.m.pinIndex("Out"));
            out.insert(out.end(), b, b + 64);
        }
        return std::make_pair(out, v.log);
    };
    auto [inBlock, inBlockLog] = run(false);
    auto [between, betweenLog] = run(true);
    EXPECT_EQ(inBlock, between);
    EXPECT_EQ(inBlockLog, betweenLog);
    EXPECT_NE(inBlock[639], inBlock[640] * 1.0f);  // the squared mode took effect at 640
}

// audio_osc_a with a modulated Pitch (a knob plus samples), a waveform changed at a block's
// start and a static Active: the same samples as the same inputs planned, block for block,
// at two block sizes and with host blocks that split the module's blocks.
struct EqualityCase {
    int32_t blockSize;
    int32_t hostBlock;
};

void PrintTo(const EqualityCase& c, std::ostream* os) { *os << c.blockSize << "/" << c.hostBlock; }

class ExternalEquality : public ::testing::TestWithParam<EqualityCase> {};

TEST_P(ExternalEquality, MatchesPlannedInputs) {
    const auto [block, hostBlock] = GetParam();
    const int64_t n = 6000;
    const int64_t change = 2048;
    auto mod = [](int64_t t) { return 0.03f * static_cast<float>(std::cos(0.002 * static_cast<double>(t))); };

    zrtest::Rig planned("audio_osc_a", 48000, block);
    planned.stream("Pitch", [mod](int64_t t) { return 0.5f + mod(t); });
    planned.plan("Waveform A", {{0, host::Signal::constant(1)}, {change, host::Signal::constant(5)}});
    planned.list("Active", 1);
    std::vector<float> want;
    for (int64_t t = 0; t < n; t += hostBlock) {
        const auto count = static_cast<int32_t>(std::min<int64_t>(hostBlock, n - t));
        planned.patch.renderBlock(count);
        const float* b = planned.module.buffer(planned.module.outputPins()[0]);
        want.insert(want.end(), b, b + count);
    }

    host::Host h;
    host::Instance m(h, zrtest::deliverable("audio_osc_a"), "m", 48000, block);
    ExternalInputs in(m);
    const int pitch = m.pinIndex("Pitch"), wave = m.pinIndex("Waveform A"), active = m.pinIndex("Active");
    in.add(pitch, Kind::Sum);
    in.add(wave, Kind::List);
    in.add(active, Kind::List);
    in.setSum(pitch, 0.5f, nullptr);
    in.setList(wave, 1);
    in.setList(active, 1);
    in.start(0);
    std::vector<float> got, modulation;
    for (int64_t t = 0; t < n; t += hostBlock) {
        const auto count = static_cast<int32_t>(std::min<int64_t>(hostBlock, n - t));
        modulation.resize(static_cast<size_t>(count));
        for (int32_t k = 0; k < count; ++k) modulation[static_cast<size_t>(k)] = mod(t + k);
        in.setSum(pitch, 0.5f, modulation.data());
        in.setList(wave, t < change ? 1.0f : 5.0f);
        in.render(t, count);
        const float* b = m.buffer(m.outputPins()[0]);
        got.insert(got.end(), b, b + count);
    }
    ASSERT_EQ(got.size(), want.size());
    for (size_t k = 0; k < got.size(); ++k) ASSERT_EQ(got[k], want[k]) << "sample " << k;
}

INSTANTIATE_TEST_SUITE_P(Blocks, ExternalEquality,
                         ::testing::Values(EqualityCase{64, 64}, EqualityCase{256, 256}, EqualityCase{1, 1},
                                           EqualityCase{64, 16}),
                         [](const auto& info) {
                             return "Block" + std::to_string(info.param.blockSize) + "Host" +
                                    std::to_string(info.param.hostBlock);
                         });

// A knob's constant stepping inside blocks (a keyboard's notes) lands as a timeline's steps
// do in a plan: the same samples and the same statuses, for steps mid-block, several in one
// block, at a block's first and last sample, one that repeats the value (no status), and
// steps while the modulation streams.
struct StepCase {
    std::string name;
    int32_t blockSize;
    std::vector<std::pair<int64_t, float>> steps;  // (clock, constant), in clock order
    bool modulated;                                // the constant's samples stream from 3000
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class ExternalSteps : public ::testing::TestWithParam<StepCase> {};

TEST_P(ExternalSteps, LandAsATimelinesSteps) {
    const StepCase& c = GetParam();
    const int64_t n = 5000;
    auto mod = [&](int64_t t) {
        return c.modulated && t >= 3000 ? 0.02f * static_cast<float>(std::sin(0.01 * static_cast<double>(t))) : 0.0f;
    };
    auto constantAt = [&](int64_t t) {
        float v = 0.5f;
        for (const auto& [at, value] : c.steps)
            if (at <= t) v = value;
        return v;
    };

    zrtest::Rig planned("audio_osc_a", 48000, c.blockSize);
    host::InputPlan plan{{0, host::Signal::constant(0.5f)}};
    float last = 0.5f;
    for (const auto& [at, value] : c.steps) {
        if (c.modulated && at >= 3000) break;
        if (value != last) plan.push_back({at, host::Signal::constant(value)});
        last = value;
    }
    if (c.modulated) plan.push_back({3000, host::Signal::streaming([&](int64_t t) { return constantAt(t) + mod(t); })});
    planned.plan("Pitch", plan);
    planned.list("Waveform A", 1);
    planned.list("Active", 1);
    const std::vector<float> want = planned.render(n);

    host::Host h;
    host::Instance m(h, zrtest::deliverable("audio_osc_a"), "audio_osc_a", 48000, c.blockSize);
    std::vector<host::LogEvent> log;
    m.setLog(&log);
    ExternalInputs in(m);
    const int pitch = m.pinIndex("Pitch");
    in.add(pitch, Kind::Sum);
    in.add(m.pinIndex("Waveform A"), Kind::List);
    in.add(m.pinIndex("Active"), Kind::List);
    in.allowSteps(pitch);
    in.setSum(pitch, 0.5f, nullptr);
    in.setList(m.pinIndex("Waveform A"), 1);
    in.setList(m.pinIndex("Active"), 1);
    in.start(0);
    std::vector<float> got, samples(static_cast<size_t>(c.blockSize));
    for (int64_t t = 0; t < n; t += c.blockSize) {
        const auto count = static_cast<int32_t>(std::min<int64_t>(c.blockSize, n - t));
        for (int32_t k = 0; k < count; ++k) samples[static_cast<size_t>(k)] = mod(t + k);
        in.setSum(pitch, constantAt(t), samples.data());
        for (const auto& [at, value] : c.steps)
            if (at > t && at < t + count) in.stepSum(pitch, static_cast<int32_t>(at - t), value);
        in.render(t, count);
        const float* b = m.buffer(m.outputPins()[0]);
        got.insert(got.end(), b, b + count);
    }
    ASSERT_EQ(got.size(), want.size());
    for (size_t k = 0; k < got.size(); ++k) ASSERT_EQ(got[k], want[k]) << "sample " << k;
    EXPECT_EQ(log, planned.events());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExternalSteps,
    ::testing::Values(
        StepCase{"MidBlock", 64, {{100, 0.6f}, {1000, 0.45f}}, false},
        StepCase{"SeveralInOneBlock", 64, {{130, 0.6f}, {131, 0.41f}, {150, 0.52f}, {191, 0.7f}}, false},
        StepCase{"AtBlockEdges", 64, {{128, 0.6f}, {255, 0.3f}, {256, 0.35f}}, false},
        StepCase{"RepeatedValue", 64, {{100, 0.6f}, {200, 0.6f}, {300, 0.5f}}, false},
        StepCase{"LongBlock", 4096, {{1, 0.55f}, {4095, 0.6f}, {4097, 0.3f}}, false},
        StepCase{"WhileStreaming", 64, {{1000, 0.6f}, {3100, 0.4f}, {3200, 0.45f}}, true}),
    [](const auto& info) { return info.param.name; });

}  // namespace
