// A control's value reaches the module as modhost makes it of the same number typed: the host
// hands over the float nearest the number, and the bridge must not take a tenth of that float
// (0.01 would then be 0.000999999977f, not 0.001f: Delay_Time 0.01 in Time(s) echoed at 479
// samples instead of 480).
#include <gtest/gtest.h>

#include "host/pin_text.h"
#include "lv2/control_value.h"

namespace {

TEST(ControlValue, EqualsModhostsValueOfTheTypedNumber) {
    // Decimals as users type them, the pins' range ends and a few beyond.
    for (const double typed : {0.01, 0.1, 0.3, 0.7, 1.1, 0.05, 0.0125, 2.675, 12.34, 9.99, 174.0, 500.0, 0.001,
                               -3.3, 1e-6, 0.333333, 66816000.0, 0.0}) {
        bridge::ControlValue control;
        EXPECT_EQ(control.sampleValue(static_cast<float>(typed)), host::sampleValueOfPanel(typed)) << typed;
    }
}

TEST(ControlValue, FollowsAChangedControl) {
    bridge::ControlValue control;
    EXPECT_EQ(control.sampleValue(0.3f), host::sampleValueOfPanel(0.3));
    EXPECT_EQ(control.sampleValue(0.01f), host::sampleValueOfPanel(0.01));
    EXPECT_EQ(control.sampleValue(0.01f), host::sampleValueOfPanel(0.01));
    EXPECT_EQ(control.sampleValue(-0.0f), 0.0f);
    EXPECT_EQ(control.sampleValue(0.3f), host::sampleValueOfPanel(0.3));
}

}  // namespace
