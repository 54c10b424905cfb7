// The identity, the about text and the six pins of the line drop.
#include <string>

#include "frame/about_text.h"
#include "frame/identity.h"
#include "frame/module_traits.h"
#include "frame/pin_declaration.h"
#include "modules/line_drop/line_drop.h"

namespace line_drop {

// Binds the line drop's buffers to its pins and describes them to the host. The index is the same
// Pin value that open() and onInputStatusChange() use, so the enum, both switches here and those
// functions must agree. An unknown index returns false with nothing written.
bool Module::getPinProperties(int32_t index, SEPinProperties* p) {
    // Defaults and ranges in panel units: seconds for the times, 10 = 100 % for the level.
    switch (index) {
    case kIn: frame::audioIn(p, &in, "In", nullptr, nullptr, SE_PIN_FLAG_512); return true;
    case kOut: frame::audioOut(p, &out, "Out"); return true;
    case kActiveTime: frame::audioIn(p, &activeTime, "Active Time(s)", "8", "30,0,30,0"); return true;
    case kDropOutTime: frame::audioIn(p, &dropOutTime, "Drop Out Time(s)", "0.5", "10,0,10,0"); return true;
    case kDropOutLevel:
        frame::audioIn(p, &dropOutLevel, "Drop Out Level (10=100%)", "0.0", "5,0,5,0");
        return true;
    // With the defaults at 44.1 kHz a full fade takes 441000 samples but the drop-out phase lasts
    // 22050, so the gain falls from 1.0 to about 0.95 before the active phase raises it again.
    case kFadeTime: frame::audioIn(p, &fadeTime, "Fade Time(s)", "10.0", "10,0,10,0"); return true;
    default: return false;
    }
}

// What hosts make of the pins (frame/module_traits.h).
bool Module::getPinTraits(int32_t index, frame::PinTraits* t) {
    using namespace frame;
    switch (index) {
    case kIn: *t = mainInput(); return true;
    case kOut: *t = output(); return true;
    case kActiveTime: *t = setting(PinUnit::Second); return true;
    case kDropOutTime: *t = setting(PinUnit::Second); return true;
    case kDropOutLevel: *t = setting(PinUnit::TensOfPercent); return true;
    case kFadeTime: *t = setting(PinUnit::Second); return true;
    default: return false;
    }
}

bool Module::getModuleTraits(frame::ModuleTraits* t) {
    t->moduleClass = int32_t(frame::ModuleClass::Amplifier);
    return true;
}

}  // namespace line_drop

const frame::Identity& frame::moduleIdentity() {
    // Built once, on the first call, and before identity, which takes a pointer into this string.
    static const std::string about =
        frame::aboutText("Line Drop (Periodic Signal Dropout with Fades)", "Ver:2.90", {});
    static const Identity identity{"ZR_Line_Drop", "Line_Drop_ZR2005", about.c_str(), kDefaultFlags};
    return identity;
}

SEModule_base* frame::createModule(SEHostCallback hostCallback, void* reserved) {
    return frame::create<line_drop::Module>(hostCallback, reserved);
}
