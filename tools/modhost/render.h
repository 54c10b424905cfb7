// Builds a patch from its description, renders it, and writes the audio file and the event log.
#ifndef TOOLS_MODHOST_RENDER_H
#define TOOLS_MODHOST_RENDER_H

#include <optional>
#include <string>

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

// Throws host::Error (one clear line) on any bad input; writes nothing then.
host::RenderResult renderPatch(const PatchDescription& description, const RenderOptions& options);

}  // namespace modhost

#endif
