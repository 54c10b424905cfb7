#include "lv2/control_value.h"

#include <charconv>
#include <cstring>

#include "host/pin_text.h"

namespace bridge {

double typedValueOf(float control) {
    // The shortest form of a float takes at most 15 characters ("-1.1754944e-38").
    char text[32];
    const std::to_chars_result written = std::to_chars(text, text + sizeof text, control);
    double typed = static_cast<double>(control);  // what a failed round trip falls back to
    std::from_chars(text, written.ptr, typed);
    return typed;
}

float ControlValue::sampleValue(float control) {
    uint32_t bits;
    std::memcpy(&bits, &control, sizeof bits);
    if (!known_ || bits != bits_) {
        bits_ = bits;
        sample_ = host::sampleValueOfPanel(typedValueOf(control));
        known_ = true;
    }
    return sample_;
}

}  // namespace bridge
