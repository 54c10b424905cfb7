// Builds a patch from its description, and renders it to the audio file and the event log,
// which are written as the render goes.
#ifndef TOOLS_MODHOST_RENDER_H
#define TOOLS_MODHOST_RENDER_H

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/patch.h"
#include "tools/modhost/patch_description.h"

namespace modhost {

struct RenderOptions {
    std::optional<float> rate;
    std::optional<int32_t> block;
    std::optional<std::string> seconds;
    std::optional<int64_t> samples;
    std::string out;
    std::string events;
    bool noSleep = false;
    std::string librarySearchPath;  // ';'-separated folders holding the deliverables
};

// A patch ready to render: its host, the patch with every pin set, the outputs to keep and
// the length.
struct BuiltPatch {
    std::unique_ptr<host::Host> host;
    std::unique_ptr<host::Patch> patch;
    std::vector<host::OutputRef> outputs;
    int64_t samples = 0;
};

// Throws host::Error (one clear line) on any bad input.
BuiltPatch buildPatch(const PatchDescription& description, const RenderOptions& options);

// Renders into options.out and options.events as it goes. Throws host::Error on bad input
// (then nothing is written) or when a file cannot be written (then what was written is gone).
void renderPatch(const PatchDescription& description, const RenderOptions& options);

}  // namespace modhost

#endif
