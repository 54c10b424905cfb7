// The exports and the frame every deliverable shares, seen through the raw ABI.
#include <gtest/gtest.h>

#include <cstring>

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
    EXPECT_STREQ(record.id1, "ZR_Vol_Add");
    EXPECT_STREQ(record.id2, "Lev_Add_ZR2003a");
    EXPECT_EQ(record.flags, 2240);
    // The untouched words keep what the host put there.
    EXPECT_EQ(record.reserved12, before.reserved12);
    EXPECT_EQ(record.reserved16, before.reserved16);
}

TEST(Frame, GuiObjectDoesNothingAndDestroysOnOpcodeOne) {
    auto lib = zrtest::deliverable("vol_add");
    auto* gui = static_cast<SEModuleRecord*>(lib->makeModule()(0, 2, &silentHost, nullptr));
    ASSERT_NE(gui, nullptr);
    for (int32_t op : {0, 2, 3, 6, 8, 12, 99}) EXPECT_EQ(gui->dispatch(gui, op, 0, 0, nullptr, 0.0f), 0);
    gui->dispatch(gui, 1, 0, 0, nullptr, 0.0f);  // the sanitizer build checks it is freed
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

}  // namespace
