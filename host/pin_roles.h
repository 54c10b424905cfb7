// Whether the role a module declares for a pin (frame/module_traits.h) is one its kind can
// take: signals and settings are inputs (a signal audio, a setting audio or a list), an
// output port is an audio output; any pin may be no port. The LV2 bridge builds its ports on
// it and the validator refuses a module that breaks it.
#ifndef HOST_PIN_ROLES_H
#define HOST_PIN_ROLES_H

#include <string>

#include "host/instance.h"

namespace host {

// "" when the role fits, else what is wrong ("declares no role", ...).
std::string roleFault(const PinInfo& pin);

}  // namespace host

#endif
