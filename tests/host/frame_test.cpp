// The exports and the frame every deliverable shares, seen through the raw ABI.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "host/instance.h"
#include "tests/support/module_test.h"

namespace {

intptr_t silentHost(SEModuleRecord*, int32_t, intptr_t, intptr_t, void*, float) { return 0; }

TEST(Frame, ExportsRefuseBadIndexAndType) {
    auto lib = zrtest::deliverable("vol_add");
    EXPECT_EQ(lib->makeModule()(1, 1, &silentHost, nullptr), nullptr);
    EXPECT_EQ(lib->makeModule()(0, 3, &silentHost, nullptr), nullptr);
    EXPECT_EQ(lib->makeModule()(0, 0, &silentHost, nullptr), nullptr);

    SEModuleProperties before;
    std::memset(&before, 0xAB, sizeof before);
    SEModuleProperties record = before;
    EXPECT_EQ(lib->getModuleProperties()(1, &record), 0);
    EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0);

    EXPECT_EQ(lib->getModuleProperties()(0, &record), 1);
    EXPECT_STREQ(record.name, "ZR_Vol_Add");
    EXPECT_STREQ(record.id, "Lev_Add_ZR2003a");
    EXPECT_EQ(record.interfaceVersion, 2240);
    // The two flags words keep what the host put there.
    EXPECT_EQ(record.moduleFlags, before.moduleFlags);
    EXPECT_EQ(record.guiFlags, before.guiFlags);
}

TEST(Frame, GuiObjectDoesNothingAndDestroysOnOpcodeOne) {
    auto lib = zrtest::deliverable("vol_add");
    auto* gui = static_cast<SEGuiRecord*>(lib->makeModule()(0, 2, &silentHost, nullptr));
    ASSERT_NE(gui, nullptr);
    EXPECT_EQ(gui->magic, SE_GUI_MAGIC);
    for (int32_t op : {0, 2, 3, 6, 8, 12, 99}) EXPECT_EQ(gui->dispatch(gui, op, 0, 0, nullptr, 0.0f), 0);
    EXPECT_EQ(gui->dispatch(gui, 1, 0, 0, nullptr, 0.0f), 1);  // the sanitizer build checks it is freed
}

TEST(Frame, PinDeclarationStopsPastTheLastPin) {
    auto lib = zrtest::deliverable("vol_add");
    auto* m = static_cast<SEModuleRecord*>(lib->makeModule()(0, 1, &silentHost, nullptr));
    ASSERT_NE(m, nullptr);
    SEPinProperties p;
    std::memset(&p, 0, sizeof p);
    EXPECT_EQ(m->dispatch(m, SE_OP_PIN_PROPERTIES, 5, 0, &p, 0.0f), 0);
    SEPinProperties zero;
    std::memset(&zero, 0, sizeof zero);
    EXPECT_EQ(std::memcmp(&p, &zero, sizeof p), 0);
    EXPECT_EQ(m->dispatch(m, SE_OP_PIN_PROPERTIES, 4, 0, &p, 0.0f), 1);
    EXPECT_STREQ(p.name, "Volume Mode");
    EXPECT_EQ(p.datatype, SE_DT_LIST);
    m->dispatch(m, SE_OP_CLOSE_DESTROY, 0, 0, nullptr, 0.0f);
}

TEST(Frame, PinTableOfVolAdd) {
    auto pins = host::readPinTable(zrtest::Rig("vol_add").module.record());
    ASSERT_EQ(pins.size(), 5u);
    const char* names[] = {"Signal_In", "Level: 10=100%", "Add", "Out", "Volume Mode"};
    for (size_t i = 0; i < pins.size(); ++i) EXPECT_EQ(pins[i].name, names[i]);
    EXPECT_EQ(pins[3].direction, SE_DIR_OUT);
    EXPECT_EQ(pins[1].defaultValue(), 1.0f);  // panel 10 is the sample value 1.0
    ASSERT_EQ(pins[4].entries.size(), 2u);
    EXPECT_EQ(pins[4].entries[1].text, "Analogue");
    EXPECT_EQ(pins[4].entries[1].value, 1);
}

// A host of a few lines, driving vol_add through the records alone: it answers the clock
// (request 3) and the block start (request 8) from its own values, and notes each output status
// and, at each request 22, the process routine the record holds by then.
struct ScriptedHost {
    int32_t clock = 0;
    int32_t blockStart = 0;
    std::vector<int32_t> statuses;
    std::vector<SEProcessFn> announced;

    static intptr_t SE_CDECL callback(SEModuleRecord* r, int32_t request, intptr_t, intptr_t value, void*, float) {
        auto* self = static_cast<ScriptedHost*>(r->reserved);
        switch (request) {
        case SE_REQ_SAMPLE_CLOCK: return self->clock;
        case SE_REQ_BLOCK_START: return self->blockStart;
        case SE_REQ_PIN_COUNT: return 5;
        case SE_REQ_OUTPUT_STATUS: self->statuses.push_back(static_cast<int32_t>(value)); return 0;
        case SE_REQ_PROCESS_CHANGED: self->announced.push_back(r->process); return 0;
        default: return 0;
        }
    }
};

struct ScriptedVolAdd : ::testing::Test {
    std::shared_ptr<host::Library> lib = zrtest::deliverable("vol_add");
    ScriptedHost host;
    SEModuleRecord* m = nullptr;
    float* pins[4] = {};  // the four audio members
    float buffers[4][64] = {};

    void SetUp() override {
        m = static_cast<SEModuleRecord*>(lib->makeModule()(0, 1, &ScriptedHost::callback, &host));
        ASSERT_NE(m, nullptr);
        m->dispatch(m, SE_OP_SET_SAMPLE_RATE, 0, 0, nullptr, 48000.0f);
        m->dispatch(m, SE_OP_SET_BLOCK_SIZE, 0, 64, nullptr, 0.0f);
        for (int32_t i = 0; i < 4; ++i) {
            SEPinProperties p{};
            ASSERT_EQ(m->dispatch(m, SE_OP_PIN_PROPERTIES, i, 0, &p, 0.0f), 1);
            *static_cast<float**>(p.variableAddress) = buffers[i];
        }
        m->dispatch(m, SE_OP_OPEN, 0, 0, nullptr, 0.0f);
    }
    void TearDown() override {
        if (m != nullptr) {
            EXPECT_EQ(m->dispatch(m, SE_OP_CLOSE_DESTROY, 0, 0, nullptr, 0.0f), 1);
        }
    }
    void status(intptr_t pin, int32_t value) {
        SEEvent e{};
        e.timeStamp = host.clock;
        e.eventType = SE_EVENT_PIN_STATUS;
        e.intParam1 = value;
        e.ptrParam = reinterpret_cast<void*>(pin);
        m->event(m->object, &e);
    }
};

// A static input's value is its buffer's sample at the clock less the block's start, and the
// routine the host is told of is already in the record.
TEST_F(ScriptedVolAdd, PinValueIsTheSampleAtTheClockLessTheBlockStart) {
    buffers[0][5] = 3.0f;                                           // Signal_In: 0 elsewhere
    std::fill(std::begin(buffers[1]), std::end(buffers[1]), 0.5f);  // Level
    host.blockStart = 1000;
    host.clock = 1005;
    status(0, SE_STATUS_ONE_OFF);
    status(1, SE_STATUS_ONE_OFF);
    status(2, SE_STATUS_ONE_OFF);  // Add: 0
    ASSERT_FALSE(host.announced.empty());
    EXPECT_EQ(host.announced.back(), m->process);
    m->process(m->object, 5, 59);
    // Read at position 0, the signal would be 0 and the output silence.
    EXPECT_EQ(buffers[3][5], 1.5f);
}

// An event of another type, or one naming no pin, changes nothing and tells the host nothing.
TEST_F(ScriptedVolAdd, EventsOfAnotherTypeOrNamingNoPinAreIgnored) {
    const size_t statusesBefore = host.statuses.size();
    const SEProcessFn routine = m->process;
    for (intptr_t pin : {intptr_t{5}, intptr_t{-1}, intptr_t{1} << 20}) status(pin, SE_STATUS_STREAMING);
    SEEvent other{};
    other.eventType = 1;
    other.intParam1 = SE_STATUS_STREAMING;
    m->event(m->object, &other);
    other.eventType = 77;
    m->event(m->object, &other);
    EXPECT_EQ(host.statuses.size(), statusesBefore);
    EXPECT_EQ(m->process, routine);
    EXPECT_TRUE(host.announced.empty());
}

}  // namespace
