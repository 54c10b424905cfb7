// Renders a patch to the audio file and the event log,
// which are written as the render goes.
#ifndef HOST_OFFLINE_RENDER_H
#define HOST_OFFLINE_RENDER_H

#include "host/patch_language/build_patch.h"

namespace offline {

// Renders into options.out and options.events as it goes. Throws host::Error on bad input
// (then nothing is written) or when a file cannot be written (then what was written is gone).
void renderPatch(const patchlang::PatchDescription& description, const patchlang::RenderOptions& options);

}  // namespace offline

#endif
