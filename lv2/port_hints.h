// What hosts show of a plug-in's ports, read from the pin names and lists alone:
//
// - A list of exactly the entries OFF (0) and ON (1), in any case, is a switch (lv2:toggled).
// - An instrument's "Active" is also its lv2:enabled port: a host's bypass switch turns it
//   off, and a bypassed instrument is silent as the module is when Active is off. Not on the
//   effects: their bypass must pass the signal on, which Active off does not.
// - A control whose pin is named "Midi_to_CV:..." is meant to be wired to a MIDI-to-CV
//   module's output: it is kept off generic interfaces (pprops:notOnGUI).
// - Units of the settings: "(Hz)" in the name is hertz, "(s)" seconds, "10=100%" tens of
//   percent (10 is 100 %); a name with "Time" and no unit has none (its unit follows a mode,
//   as big_delay's Time Mode); every other setting shows the panel's volts. Lists have none.
// - Groups: pins named "BASE N" (N a number) whose BASE comes with two numbers or more. With
//   several such bases (the multi-oscillators' waveform, harmonics, level, tuning, phase and
//   output of each wave) the pins of one number form the group "Wave N" (with any other pin
//   named with that number); with one base
//   (spectral_osc8's levels) its pins form one group, "BASEs". A setting's "_mod" port is in
//   its control's group.
#ifndef LV2_PORT_HINTS_H
#define LV2_PORT_HINTS_H

#include <vector>

#include "host/instance.h"
#include "lv2/port_layout.h"

namespace bridge {

void addHints(const std::vector<host::PinInfo>& pins, Layout& layout);

}  // namespace bridge

#endif
