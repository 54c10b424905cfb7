// Renders a patch to the audio file and the event log,
// which are written as the render goes.
#ifndef TOOLS_MODHOST_RENDER_H
#define TOOLS_MODHOST_RENDER_H

#include "tools/modhost/build_patch.h"

namespace modhost {

// Renders into options.out and options.events as it goes. Throws host::Error on bad input
// (then nothing is written) or when a file cannot be written (then what was written is gone).
void renderPatch(const PatchDescription& description, const RenderOptions& options);

}  // namespace modhost

#endif
