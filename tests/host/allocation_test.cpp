// Rendering allocates nothing: every deliverable driven through inputs fed from outside (the
// plug-in hosts' path) and through constant plans, with streams starting and stopping, knobs
// turning and list values changing, while this program counts every operator new. Its own
// program, because it replaces the global allocation functions; the module libraries it
// loads use them too.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "host/external_inputs.h"
#include "tests/support/module_test.h"

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

void* allocate(std::size_t size) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

void* allocateAligned(std::size_t size, std::align_val_t align) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    const auto a = static_cast<std::size_t>(align);
    void* p = std::aligned_alloc(a, (size + a - 1) / a * a);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}
}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try { return allocate(size); } catch (...) { return nullptr; }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try { return allocate(size); } catch (...) { return nullptr; }
}
void* operator new(std::size_t size, std::align_val_t a) { return allocateAligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return allocateAligned(size, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

using host::ExternalInputs;

struct Counter {
    Counter() {
        allocations = 0;
        counting = true;
    }
    ~Counter() { counting = false; }
    long count() const { return allocations.load(); }
};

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
        Counter c;
        for (int64_t t = block; t < 12000; t += block) d.block(t, block);
        EXPECT_EQ(c.count(), 0) << "block " << block;
    }
}

TEST_P(Allocation, ConstantPlansRenderWithoutAllocating) {
    zrtest::Rig rig(GetParam(), 48000, 64);
    for (const host::PinInfo& pin : rig.module.pins())
        if (isActiveSwitch(pin)) rig.module.setInput(pin.index, host::constantPlan(1.0f));
    rig.patch.renderBlock(64);
    Counter c;
    for (int k = 0; k < 200; ++k) rig.patch.renderBlock(k % 3 == 0 ? 17 : 64);
    EXPECT_EQ(c.count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Deliverables, Allocation,
                         ::testing::Values("vol_add", "audio_osc_a", "multi_osc4", "multi_osc_out8",
                                           "spectral_osc8", "big_delay", "line_drop"),
                         [](const auto& info) { return info.param; });

// The counter sees the allocations it must: a fault in the test rig would pass every case.
TEST(Allocation, CounterSeesAllocations) {
    Counter c;
    auto* v = new std::vector<float>(100);
    delete v;
    EXPECT_EQ(c.count(), 2);
}

}  // namespace
