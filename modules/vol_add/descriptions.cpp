// What each pin of the volume adjust and adder does, for a musician: the texts our hosts show
// beside the pin table (the guide, `modhost info`, the LV2 ports' comments). Panel units.
#include "modules/vol_add/vol_add.h"

namespace vol_add {

const char* Module::describePin(int32_t index) {
    switch (index) {
    case kSignalIn:
        return "The signal to scale, audio or a control voltage, in volts. Unwired it is 0, and Out is Add alone.";
    case kLevel:
        return "The level Signal_In is multiplied by: 10 is 100% (the default, Signal_In unchanged), 5 is 50%, "
               "0 silences it, and in Linear mode a negative level inverts it. It may be modulated at audio rate "
               "(tremolo, ring modulation).";
    case kAdd:
        return "An offset added after the level, in volts: a steady value shifts a control voltage (a pitch "
               "offset), a signal here is mixed in at full level. Default 0, nothing added.";
    case kOut: return "Signal_In times the level, plus Add, in volts.";
    case kVolumeMode:
        return "How Level acts: Linear (the default) multiplies by the level itself; Analogue by the level "
               "squared, (Level / 10)^2, so 5 gives 25%, a fader feels like an audio taper and a negative level "
               "gives the same gain as a positive one.";
    default: return nullptr;
    }
}

}  // namespace vol_add
