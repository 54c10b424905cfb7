// The identity, the about text and the one pin of the table link.
#include <string>

#include "frame/about_text.h"
#include "frame/identity.h"
#include "frame/module_traits.h"
#include "frame/pin_declaration.h"
#include "modules/osc_link/osc_link.h"

namespace osc_link {

bool Module::getPinProperties(int32_t index, SEPinProperties* p) {
    switch (index) {
    case kLink: frame::linkPin(p, &link, "ZR_Osc_Link", SE_DIR_OUT); return true;
    default: return false;
    }
}

// Its one pin is no port of a plug-in: a host wires it to the multi-oscillators' link input.
bool Module::getPinTraits(int32_t index, frame::PinTraits* t) {
    if (index != kLink) return false;
    *t = frame::noPort();
    return true;
}

bool Module::getModuleTraits(frame::ModuleTraits* t) {
    t->moduleClass = int32_t(frame::ModuleClass::Utility);
    return true;
}

}  // namespace osc_link

const frame::Identity& frame::moduleIdentity() {
    static const std::string about = frame::aboutText(
        "Oscillator Table Link", "Ver:1.00",
        {"Wire its output to the ZR_Osc_Link input of the multi-oscillators",
         "   (ZR_Multi_Osc2_V2_4, ZR_Multi_Out_Osc2_V2_8): they play nothing without it.",
         "One set of waveform tables serves every oscillator in the project,",
         "however many links you use."});
    static const Identity identity{"ZR_Osc_Link", "Osc_Link_Tables_ZR2026", about.c_str(), kDefaultFlags};
    return identity;
}

SEModule_base* frame::createModule(SEHostCallback hostCallback, void* reserved) {
    return frame::create<osc_link::Module>(hostCallback, reserved);
}
