// Renders a patch to the audio file and the event log,
// which are written as the render goes.
#ifndef HOST_OFFLINE_RENDER_H
#define HOST_OFFLINE_RENDER_H

#include <cstdint>
#include <string>

#include "host/patch_language/build_patch.h"

namespace offline {

// What a render wrote, for the line a terminal shows after it.
struct RenderSummary {
    std::string audio;  // "" when no audio file was asked for
    int channels = 0;
    float rate = 0.0f;
    int64_t samples = 0;
    uint64_t bytes = 0;
    float peak = 0.0f;
    bool nonFinite = false;
    std::string events;  // "" when no event log was asked for
    int64_t eventLines = 0;
};

// Renders into options.out and options.events as it goes. Throws host::Error on bad input
// (then nothing is written) or when a file cannot be written (then what was written is gone),
// and host::Stopped when SIGINT or SIGTERM asked to stop (host/stop_request.h): the render
// looks after every block, and leaves nothing written either. The files have temporary names
// until the render is complete.
RenderSummary renderPatch(const patchlang::PatchDescription& description, const patchlang::RenderOptions& options);

// "wrote x.wav: 2 channels at 48000 Hz, 1 s (48000 samples), 375 KiB, peak 0.5 (-6.02 dBFS)",
// and the event log's lines.
std::string summaryLine(const RenderSummary& summary);

}  // namespace offline

#endif
