// The LV2 presets of one plug-in, from its plug-in file (lv2/plugin_file.h). A preset holds a
// value for every control a preset may set: the ones its settings name, read as modhost reads
// a pin's value (a list entry by its text or value, a number in panel units), and every other
// at the plug-in's default, so that loading it gives its sound whatever was set before.
//
// Refused, naming the preset and the control: a control the plug-in does not have, a signal
// input (it has no control), a value that moves (a stream or a timeline: a preset holds
// values), a value outside the control's range, the keyboard's controls (the player's), and a
// setting the whole library shares (spectral_osc8's Sound Quality: loading a preset on one
// instance would change every other). Neither of the last two is in any preset's values.
//
// URI: "urn:zr-modules:preset:DELIVERABLE:SYMBOL", SYMBOL the label made a port symbol is
// ("Slapback Echo": slapback_echo); two labels of one symbol are refused.
#ifndef TOOLS_LV2_PRESETS_PLUGIN_PRESETS_H
#define TOOLS_LV2_PRESETS_PLUGIN_PRESETS_H

#include <memory>
#include <vector>

#include "host/library.h"
#include "lv2/description.h"
#include "lv2/plugin_file.h"

namespace lv2presets {

// Throws host::Error for a preset it refuses.
std::vector<bridge::PresetDescription> presetsOf(const bridge::PluginFile& file,
                                                 const std::shared_ptr<host::Library>& library);

}  // namespace lv2presets

#endif
