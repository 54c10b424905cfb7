// What hosts show of a plug-in's ports, from what the module declares of its pins
// (frame/module_traits.h) and their lists:
//
// - A list of exactly the entries OFF (0) and ON (1), in any case, is a switch (lv2:toggled).
// - A pin declared the bypass (an instrument's "Active") is also the lv2:enabled port: a
//   host's bypass switch turns it off, and a bypassed instrument is silent as the module is
//   when Active is off. The effects declare none: their bypass must pass the signal on, which
//   Active off does not.
// - A control declared wired-only (meant to be wired to a MIDI-to-CV module's output) is kept
//   off generic interfaces (pprops:notOnGUI).
// - A setting's unit is its pin's; lists have none. A level (10 = 100 %) is labelled in percent
//   at every whole panel unit ("50 %" at 5: hosts show the label where the value is one), its
//   values still in panel units, so that stored sessions and the numbers typed keep their
//   meaning.
// - A pin's group is its pin's; a setting's "_mod" port is in its control's group. Groups are
//   numbered as they first appear.
#ifndef LV2_PORT_HINTS_H
#define LV2_PORT_HINTS_H

#include <vector>

#include "host/instance.h"
#include "lv2/port_layout.h"

namespace bridge {

void addHints(const std::vector<host::PinInfo>& pins, Layout& layout);
// A list of exactly OFF (0) and ON (1), in any case.
bool isSwitch(const Port& port);

}  // namespace bridge

#endif
