// What the bridge tells of a delay time it holds to the module's reach (host/delay_reach.h):
// hosts hand a control any value of its one range, and a Time Mode changes what the module
// reaches, so the bridge holds the control's value in run() to the current unit's reach at
// the host's rate, and says so in two ways:
//
// - An output control "<pin> used" ("delay_time_used") shows the value the module takes, in
//   the control's unit: the control's own value, or the end of the reach it was held to. It
//   is the one way an LV2 host shows a plug-in's state as it changes: a generic interface
//   (Ardour's, jalv's) shows it beside the control, so a value that was held reads there
//   different from the one set.
// - Both ports' rdfs:comment (hosts show it as the control's help; on the control after the
//   pin's own description) states the rule and the memory by rate, with each unit's reach at
//   48 kHz.
//
// A modulation input adds to the held value as a wired signal does in the module: what the
// sum reaches past the memory wraps there, as the module's document says.
#ifndef LV2_REACH_PORTS_H
#define LV2_REACH_PORTS_H

#include <vector>

#include "host/instance.h"
#include "lv2/port_layout.h"

namespace bridge {

// For each route whose pin declares a reach: its unit list's route, the "used" port and the
// comments. Throws host::Error when the unit list is no list input with a control.
void addReachPorts(const std::vector<host::PinInfo>& pins, Layout& layout);

}  // namespace bridge

#endif
