// The presets an example patch gives: for each module of the patch that is an LV2 plug-in, the
// values of its controls as the patch fixes them. A pin the patch gives a number or a list
// entry keeps it; a pin it does not name keeps its default (the patch plays it so); a pin it
// drives with a stream or a timeline, or wires, is left out (a preset holds values only), and
// so is a fixed value for a pin that has no control (a signal input). The keyboard's ports of
// an instrument are the player's, not the patch's: left out too.
//
// A preset is named after the example and the module: "urn:zr-modules:preset:EXAMPLE:MODULE",
// labelled "EXAMPLE: MODULE".
#ifndef TOOLS_LV2_PRESETS_EXAMPLE_PRESETS_H
#define TOOLS_LV2_PRESETS_EXAMPLE_PRESETS_H

#include <string>
#include <vector>

#include "host/patch_language/build_patch.h"
#include "lv2/description.h"

namespace lv2presets {

struct ExamplePresets {
    std::vector<bridge::PresetDescription> presets;
    std::vector<std::string> leftOut;  // "MODULE: PIN (why)", one a pin
};

// Throws host::Error for a patch that cannot be read or names an unknown pin.
ExamplePresets presetsOf(const std::string& patchPath, const patchlang::LibraryLoader& load);

}  // namespace lv2presets

#endif
