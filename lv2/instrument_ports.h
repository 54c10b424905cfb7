// The keyboard of an oscillator plug-in. A plug-in with a setting its module declares the
// keyboard's pitch is an instrument: a note transposes that setting ("Pitch" or "Root Pitch";
// "Pitch Ref (System B)" stays the knob's), read in the mode the list declared the keyboard's
// pitch mode gives ("Oct" without one). After the pins' ports, so that their numbers stay as
// they were, come:
//
// - "midi_in": an atom sequence of MIDI events (optional: without it the plug-in drones).
// - "gate": OFF (the default: the plug-in sounds with no key held, as without MIDI) or ON
//   (silent while no key is held, with short fades at each key).
// - "bend_range": the pitch bend's range in semitones, 0 to 24, 2 by default.
// - "midi_channel": Omni (0, the default) or the channel 1 to 16 the keyboard listens to.
#ifndef LV2_INSTRUMENT_PORTS_H
#define LV2_INSTRUMENT_PORTS_H

#include <vector>

#include "host/instance.h"
#include "lv2/port_layout.h"

namespace bridge {

inline constexpr double kDefaultBendRange = 2.0;
inline constexpr double kMaxBendRange = 24.0;

// Sets layout.instrument and adds its ports when the plug-in is an instrument.
void addInstrumentPorts(const std::vector<host::PinInfo>& pins, Layout& layout);

}  // namespace bridge

#endif
