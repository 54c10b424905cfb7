// The identity, the about text and the five pins of the volume adjust and adder.
#include <string>

#include "frame/about_text.h"
#include "frame/identity.h"
#include "frame/module_traits.h"
#include "frame/pin_declaration.h"
#include "modules/vol_add/vol_add.h"

namespace vol_add {

// Hands the frame the address of the member behind each pin, so these cases decide which buffer
// pointers process reads and which field selectProcessFunction tests. An index outside 0 to 4
// returns false.
bool Module::getPinProperties(int32_t index, SEPinProperties* p) {
    switch (index) {
    case kSignalIn: frame::audioIn(p, &signalIn, "Signal_In", "0"); return true;
    case kLevel: frame::audioIn(p, &level, "Level: 10=100%", "10"); return true;
    case kAdd: frame::audioIn(p, &add, "Add", "0"); return true;
    case kOut: frame::audioOut(p, &out, "Out"); return true;
    // The order of the names is the numbering: Linear is 0 and is the default, and
    // selectProcessFunction tests for exactly 0, so swapping the names would swap the two laws.
    case kVolumeMode: frame::listPin(p, &volumeMode, "Volume Mode", "0", "Linear,Analogue"); return true;
    default: return false;
    }
}

// What hosts make of the pins (frame/module_traits.h).
bool Module::getPinTraits(int32_t index, frame::PinTraits* t) {
    using namespace frame;
    // The cases must match those of getPinProperties; a pin added only there would get false here.
    switch (index) {
    case kSignalIn: *t = mainInput(); return true;
    case kLevel: *t = setting(PinUnit::TensOfPercent); return true;
    case kAdd: *t = setting(PinUnit::Volt); return true;
    case kOut: *t = output(); return true;
    case kVolumeMode: *t = listSetting(); return true;
    default: return false;
    }
}

bool Module::getModuleTraits(frame::ModuleTraits* t) {
    t->moduleClass = int32_t(frame::ModuleClass::Amplifier);
    return true;
}

}  // namespace vol_add

const frame::Identity& frame::moduleIdentity() {
    static const std::string about = frame::aboutText(
        "Volume Adjust + Adder", "Ver:2.90",
        {"Performs the following functions (faster than separate modules):-",
         "   Signal_In*Vol",
         "   (Signal_In*Vol)+Add",
         "",
         "Example Use: Modulator plus Offset into 1 destination",
         "",
         "Volume Modes:",
         "   Linear: +/- multiplication (*for dB control use ZR_dB_to_Level)",
         "   Analogue: Exponential (Exp of -ve Vol = +ve)"});
    // The string is static like the identity: c_str() points into its storage, which therefore
    // lasts as long as the reference returned.
    static const Identity identity{"ZR_Vol_Add", "Lev_Add_ZR2003a", about.c_str(), kDefaultFlags};
    return identity;
}

SEModule_base* frame::createModule(SEHostCallback hostCallback, void* reserved) {
    return frame::create<vol_add::Module>(hostCallback, reserved);
}
