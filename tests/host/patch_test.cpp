// Patches: wiring, dependency order, statuses through wires, sleep and wake, refusals.
#include <gtest/gtest.h>

#include <cmath>

#include "host/error.h"
#include "tests/support/module_test.h"

namespace {

using host::Signal;

struct Chain {
    host::Host h;
    host::Patch patch{h, 48000, 64};
    host::Instance& a = patch.add("a", zrtest::deliverable("vol_add"));
    host::Instance& b = patch.add("b", zrtest::deliverable("vol_add"));
};

TEST(Patch, WiredInputFollowsBufferAndStatus) {
    Chain c;
    // b is added first in the wiring's sense only: a -> b; render order follows the wire.
    c.patch.wire("a:Out", "b:Signal_In");
    c.a.setInput(0, host::streamPlan([](int64_t t) { return 0.001f * static_cast<float>(t % 50); }));
    c.b.setInput(1, host::constantPlan(0.5f));
    auto r = c.patch.render(300, {{"b", 3}});
    for (int64_t t = 0; t < 300; ++t) ASSERT_EQ(r.channels[0][t], 0.001f * static_cast<float>(t % 50) * 0.5f);
    // b saw a streaming input, so it reports streaming and never sleeps.
    int lastB = -1;
    for (auto& e : r.events) {
        if (e.module != "b") continue;
        if (e.kind == host::LogEvent::Kind::Status) lastB = e.status;
        EXPECT_NE(e.kind, host::LogEvent::Kind::Sleep);
    }
    EXPECT_EQ(lastB, 2);
}

TEST(Patch, StaticChainSleepsAndAChangeWakesIt) {
    Chain c;
    c.patch.wire("a:Out", "b:Signal_In");
    c.a.setInput(0, {{0, Signal::constant(0.5f)}, {1000, Signal::constant(0.25f)}});
    auto r = c.patch.render(2000, {{"b", 3}});
    EXPECT_EQ(r.channels[0][999], 0.5f);
    EXPECT_EQ(r.channels[0][1000], 0.25f);
    EXPECT_EQ(r.channels[0][1999], 0.25f);
    int sleepsA = 0, sleepsB = 0;
    for (auto& e : r.events) {
        if (e.kind != host::LogEvent::Kind::Sleep) continue;
        (e.module == "a" ? sleepsA : sleepsB)++;
    }
    EXPECT_EQ(sleepsA, 2);  // once at the start, once after the change at 1000
    EXPECT_EQ(sleepsB, 2);
}

// A control moved while playing: a segment added between blocks, here in mid-block, once per
// block for many blocks: each block holds the previous value up to the change and the new one
// after it.
TEST(Patch, SegmentsAddedWhilePlayingTakeEffectAtTheirClock) {
    zrtest::Rig rig("vol_add");
    const int in = rig.pin("Signal_In"), out = rig.pin("Out");
    auto valueOf = [](int k) { return 0.01f * static_cast<float>(k % 7 + 1); };
    rig.value("Signal_In", valueOf(0));
    rig.patch.renderBlock(64);
    for (int k = 1; k <= 300; ++k) {
        const int64_t start = rig.patch.clock();
        rig.module.addSegment(in, host::Segment{start + 32, Signal::constant(valueOf(k))});
        rig.patch.renderBlock(64);
        const float* b = rig.module.buffer(out);
        ASSERT_EQ(b[0], valueOf(k - 1)) << "block " << k;
        ASSERT_EQ(b[31], valueOf(k - 1)) << "block " << k;
        ASSERT_EQ(b[32], valueOf(k)) << "block " << k;
        ASSERT_EQ(b[63], valueOf(k)) << "block " << k;
    }
}

TEST(Patch, RefusesBadWiring) {
    Chain c;
    EXPECT_THROW(c.patch.wire("a:Out", "b:Out"), host::Error);
    EXPECT_THROW(c.patch.wire("a:Signal_In", "b:Add"), host::Error);
    EXPECT_THROW(c.patch.wire("a:Nope", "b:Add"), host::Error);
    EXPECT_THROW(c.patch.wire("a:Out", "a:Add"), host::Error);
    c.patch.wire("a:Out", "b:Signal_In");
    EXPECT_THROW(c.patch.wire("a:Out", "b:Signal_In"), host::Error);
    c.patch.wire("b:Out", "a:Add");
    EXPECT_THROW(c.patch.render(64, {}), host::Error);  // a -> b -> a
}

TEST(Patch, RefusesBadRateAndBlock) {
    host::Host h;
    EXPECT_THROW(host::Patch(h, 48000, 0), host::Error);
    EXPECT_THROW(host::Patch(h, 48000, 8193), host::Error);
    EXPECT_THROW(host::Patch(h, 0.5f, 64), host::Error);
    EXPECT_THROW(host::Patch(h, 800000, 64), host::Error);
    EXPECT_NO_THROW(host::Patch(h, 768000, 8192));
}

TEST(Patch, SharedBlocksLiveWithTheHost) {
    host::Host h;
    auto [first, isNew] = h.sharedBlock("X", -1.0f, 100);
    EXPECT_TRUE(isNew);
    auto [again, newAgain] = h.sharedBlock("X", -1.0f, 100);
    EXPECT_EQ(again, first);
    EXPECT_FALSE(newAgain);
    EXPECT_NE(h.sharedBlock("X", 44100.0f, 100).first, first);  // another rate tag
    EXPECT_EQ(h.sharedBlock("X", -1.0f, 101).first, nullptr);  // never handed out short
    h.refuseSharedBlocks(true);
    EXPECT_EQ(h.sharedBlock("Y", -1.0f, 10).first, nullptr);
}

// A streaming render hands on, block by block, what a kept render returns: the same samples
// and the same events in the same order, a short last block included; and it keeps no events.
TEST(Patch, StreamingGivesWhatAKeptRenderGives) {
    struct Collect : host::RenderSink {
        std::vector<std::vector<float>> channels;
        std::vector<host::LogEvent> logged;
        std::vector<int32_t> counts;
        void samples(const std::vector<const float*>& c, int32_t count) override {
            channels.resize(c.size());
            for (size_t k = 0; k < c.size(); ++k) channels[k].insert(channels[k].end(), c[k], c[k] + count);
            counts.push_back(count);
        }
        void events(const std::vector<host::LogEvent>& e) override { logged.insert(logged.end(), e.begin(), e.end()); }
    };
    auto setUp = [](Chain& c) {
        c.patch.wire("a:Out", "b:Signal_In");
        c.a.setInput(0, host::streamPlan([](int64_t t) { return 0.01f * static_cast<float>(t % 37); }));
        // Statuses mid-block: b turns static at 100 and streams again at 1000 (a level stream).
        c.b.setInput(1, {{0, Signal::constant(0.5f)}, {100, Signal::constant(0.0f)},
                         {1000, Signal::streaming([](int64_t t) { return 0.001f * static_cast<float>(t % 50); })}});
    };
    Chain kept, streamed;
    setUp(kept);
    setUp(streamed);
    const std::vector<host::OutputRef> outs = {{"a", 3}, {"b", 3}};
    const host::RenderResult r = kept.patch.render(2000, outs);
    Collect sink;
    streamed.patch.stream(2000, outs, sink);
    EXPECT_EQ(sink.channels, r.channels);
    EXPECT_EQ(sink.logged, r.events);
    EXPECT_FALSE(r.events.empty());
    EXPECT_EQ(sink.counts.size(), 32u);  // 31 blocks of 64 and one of 16
    EXPECT_EQ(sink.counts.back(), 16);
    EXPECT_TRUE(streamed.patch.events().empty());
}

}  // namespace
