// What the table link's one pin does, for a musician: the text our hosts show beside the pin
// table (the guide, `modhost info`).
#include "modules/osc_link/osc_link.h"

namespace osc_link {

const char* Module::describePin(int32_t index) {
    if (index != kLink) return nullptr;
    return "Carries the waveform tables to the multi-oscillators: wire it to their ZR_Osc_Link input. It makes no "
           "sound; one link feeds any number of oscillators.";
}

}  // namespace osc_link
