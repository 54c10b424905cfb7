// What each pin of the line drop does, for a musician: the texts our hosts show beside the pin
// table (the guide, `modhost info`, the LV2 ports' comments). Panel units.
#include "modules/line_drop/line_drop.h"

namespace line_drop {

const char* Module::describePin(int32_t index) {
    switch (index) {
    case kIn: return "The signal to drop out, in volts. A steady 0 V lets the module rest.";
    case kOut: return "In times the module's gain, which cycles between 100% and the Drop Out Level.";
    case kActiveTime:
        return "How long each play phase lasts, in seconds (0 to 30): the gain rises at the fade's pace to 100% "
               "and stays there. Default 8 s.";
    case kDropOutTime:
        return "How long each drop-out lasts, in seconds (0 to 10): the gain falls at the fade's pace towards the "
               "Drop Out Level. Default 0.5 s, so a cycle at the defaults is 8.5 s.";
    case kDropOutLevel:
        return "The gain a drop-out falls to, 10 being 100%: 0 (the default) is silence, 5 (the control's top) "
               "is 50%.";
    case kFadeTime:
        return "How long a whole fade between 100% and the Drop Out Level takes, in seconds (0 to 10; 0 jumps). "
               "A phase shorter than the fade cuts it short: at the defaults (10 s fades, 0.5 s drop-outs) the "
               "gain only dips to 95% once in 8.5 s, barely heard, so for a drop-out you hear set it at or "
               "below the Drop Out Time (0.05 s gives quick, clean fades).";
    default: return nullptr;
    }
}

}  // namespace line_drop
