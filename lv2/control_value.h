// A control port's value as the sample value its module receives, as modhost makes it of the
// same number typed.
//
// Hosts hand LV2 controls over as 32-bit floats: a value typed as 0.01 arrives as the float
// nearest 0.01, and a tenth of that float is not the float nearest 0.001 that modhost makes of
// the text "0.01" (Delay_Time 0.01 in Time(s) would echo a sample early). So the bridge takes
// the shortest decimal that rounds to the float it got (the number as typed, for up to seven
// significant digits) and turns it as modhost turns text (host::sampleValueOfPanel).
#ifndef LV2_CONTROL_VALUE_H
#define LV2_CONTROL_VALUE_H

#include <cstdint>

namespace bridge {

// The shortest decimal that rounds to `control`, read as a double. Allocates nothing.
double typedValueOf(float control);

// One control's conversion, kept for its last value: an unchanged control costs a compare.
class ControlValue {
public:
    float sampleValue(float control);

private:
    uint32_t bits_ = 0;
    float sample_ = 0.0f;
    bool known_ = false;
};

}  // namespace bridge

#endif
