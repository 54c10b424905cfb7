// What makes an effect usable as an insert, as every delay plug-in is: inserted on a track at
// its defaults, it passes the track on and acts on it.
//
// - A switch the module declares ON in a plug-in (kOnInPlugin: big_delay's Active) starts ON
//   there; the module's own default stays, as SynthEdit shows it.
// - When an output holds the processed signal alone (kWetOutput: big_delay's Dly_Out, its
//   echoes), the plug-in adds its main input to it at "dry_level" ("Dry Level"), a level as
//   the modules' are (10 = 100 %), 0 to 10 and 10 by default: the dry signal at full level
//   with the echoes. At 0 the plug-in's samples are the module's. It is the last port, so that
//   the pins' and the keyboard's ports keep their numbers.
#ifndef LV2_INSERT_PORTS_H
#define LV2_INSERT_PORTS_H

#include <vector>

#include "host/instance.h"
#include "lv2/port_layout.h"

namespace bridge {

inline constexpr double kFullDryLevel = 10.0;  // 100 %

// Sets the switches' defaults and layout.insert, adding the dry level when an output is wet
// only. Throws host::Error for such an output without a main input, or a kOnInPlugin pin that
// is no OFF/ON switch.
void addInsertPorts(const std::vector<host::PinInfo>& pins, Layout& layout);

}  // namespace bridge

#endif
