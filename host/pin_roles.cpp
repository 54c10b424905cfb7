/*
 * Holds a pin's declared role against its direction and kind in one switch, giving an empty string
 * for a fit and otherwise a phrase without a subject, for the caller to put one before it.
 */
#include "host/pin_roles.h"

namespace host {

std::string roleFault(const PinInfo& pin) {
    const bool input = pin.direction == SE_DIR_IN;
    switch (pin.role) {
    case frame::PinRole::Undeclared: return "declares no role";
    case frame::PinRole::MainInput:
    case frame::PinRole::SideChain:
        return input && pin.isAudio() ? "" : "is declared a signal but is no audio input";
    case frame::PinRole::Setting:
        return input && (pin.isAudio() || pin.isList()) ? "" : "is declared a setting but is no audio or list input";
    case frame::PinRole::Output:
        return pin.direction == SE_DIR_OUT && pin.isAudio() ? "" : "is declared an output port but is no audio output";
    case frame::PinRole::None: return "";
    }
    // Only a role value that matches none of the cases above gets here.
    return "declares a role that does not exist";
}

}  // namespace host
