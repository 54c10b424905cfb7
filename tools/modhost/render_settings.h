// The options `render` and `bench` share: pin settings, rate, block, length and --no-sleep,
// declared once on either subcommand and turned into the render's options once.
#ifndef TOOLS_MODHOST_RENDER_SETTINGS_H
#define TOOLS_MODHOST_RENDER_SETTINGS_H

#include <cstdint>
#include <string>
#include <vector>

#include "host/patch_language/build_patch.h"

namespace CLI {
class App;
}

namespace modhost {

struct RenderSettings {
    // Adds --pin, --rate, --block, --seconds (or --samples) and --no-sleep to `command`.
    void declare(CLI::App* command);
    // The values given into options (those not given stay the patch's).
    void apply(const CLI::App* command, patchlang::RenderOptions& options) const;

    std::vector<std::string> pins;
    double rate = 0;
    int block = 0;
    std::string seconds;
    int64_t samples = -1;
    bool noSleep = false;
};

}  // namespace modhost

#endif
