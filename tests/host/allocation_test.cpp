// Rendering allocates nothing: every deliverable driven through inputs fed from outside (the
// plug-in hosts' path) and through constant plans, with streams starting and stopping, knobs
// turning and list values changing, while this program counts every operator new and delete. Its own
// program, because it replaces the global allocation functions; the module libraries it
// loads use them too.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "host/external_inputs.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/module_test.h"

namespace {

using host::ExternalInputs;

// The switch whose status change is allowed to allocate (big_delay's memory) stays as set.
bool isActiveSwitch(const host::PinInfo& pin) { return pin.isList() && pin.name == "Active"; }

// A list pin's values cycle through its entries; each audio input's samples alternate between
// a stream and a still value, its knob turning now and then.
class Driver {
public:
    Driver(const std::string& name, int32_t block)
        : m(h, zrtest::deliverable(name), name, 48000, block), in(m), samples(static_cast<size_t>(block)) {
        for (const host::PinInfo& pin : m.pins()) {
            if (pin.direction != SE_DIR_IN || pin.isLink()) continue;
            in.add(pin.index, pin.isList() ? ExternalInputs::Kind::List : ExternalInputs::Kind::Sum);
            if (pin.isList()) in.setList(pin.index, isActiveSwitch(pin) ? 1.0f : pin.defaultValue());
            else in.setSum(pin.index, pin.defaultValue(), nullptr);
        }
        in.start(0);
    }

    void block(int64_t t, int32_t count) {
        const int64_t phase = t / 512;
        for (int k = 0; k < count; ++k)
            samples[static_cast<size_t>(k)] =
                phase % 3 == 0 ? 0.01f * static_cast<float>(std::sin(0.01 * static_cast<double>(t + k))) : 0.0f;
        for (const host::PinInfo& pin : m.pins()) {
            if (pin.direction != SE_DIR_IN || pin.isLink()) continue;
            if (pin.isList()) {
                if (isActiveSwitch(pin) || pin.entries.empty()) continue;
                const auto& e = pin.entries[static_cast<size_t>(phase) % pin.entries.size()];
                in.setList(pin.index, static_cast<float>(e.value));
            } else {
                const float knob = pin.defaultValue() + (phase % 2 == 0 ? 0.0f : 0.05f);
                in.setSum(pin.index, knob, phase % 4 == 3 ? nullptr : samples.data());
            }
        }
        in.render(t, count);
    }

    host::Host h;
    host::Instance m;
    ExternalInputs in;
    std::vector<float> samples;
};

class Allocation : public ::testing::TestWithParam<std::string> {};

TEST_P(Allocation, ExternalInputsRenderWithoutAllocating) {
    for (int32_t block : {64, 1}) {
        Driver d(GetParam(), block);
        d.block(0, block);  // the first block may set up lazily
        zrtest::AllocationCounter c;
        for (int64_t t = block; t < 12000; t += block) d.block(t, block);
        EXPECT_EQ(c.count(), 0) << "block " << block;
    }
}

TEST_P(Allocation, ConstantPlansRenderWithoutAllocating) {
    zrtest::Rig rig(GetParam(), 48000, 64);
    for (const host::PinInfo& pin : rig.module.pins())
        if (isActiveSwitch(pin)) rig.module.setInput(pin.index, host::constantPlan(1.0f));
    rig.patch.renderBlock(64);
    zrtest::AllocationCounter c;
    for (int k = 0; k < 200; ++k) rig.patch.renderBlock(k % 3 == 0 ? 17 : 64);
    EXPECT_EQ(c.count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Deliverables, Allocation,
                         ::testing::Values("vol_add", "audio_osc_a", "multi_osc4", "multi_osc_out8",
                                           "spectral_osc8", "big_delay", "line_drop"),
                         [](const auto& info) { return info.param; });

// The counter sees the allocations it must: a fault in the test rig would pass every case.
TEST(Allocation, CounterSeesAllocations) {
    zrtest::AllocationCounter c;
    auto* v = new std::vector<float>(100);
    delete v;
    EXPECT_EQ(c.count(), 4);  // the vector and its floats, made and given back
}

}  // namespace
