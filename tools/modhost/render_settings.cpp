/*
 * Declares the options shared by the rendering subcommands and copies the given ones into a
 * render's options. CLI11 keeps references to the members, so the object must stay in place until
 * the parse is done; apply comes after it.
 */
#include "tools/modhost/render_settings.h"

#include <CLI/CLI.hpp>

#include "host/sample_rate.h"

namespace modhost {

void RenderSettings::declare(CLI::App* command) {
    command->add_option("--pin", pins, "\"NAME=VALUE\" (NAME may be #INDEX), or \"MODULE:PIN=VALUE\" in a patch");
    command->add_option("--rate", rate,
                        "sample rate in whole hertz, " + std::to_string(host::kLowestSampleRate) + " to " +
                            std::to_string(host::kHighestSampleRate) + " (default: the patch's, else 48000)");
    command->add_option("--block", block, "block size in samples (default: the patch's, else 64)");
    auto* secondsOpt = command->add_option("--seconds", seconds, "length in seconds (default: the patch's, else 1)");
    auto* samplesOpt = command->add_option("--samples", samples, "length in samples");
    // Giving both lengths is a parse error, so apply never has to choose.
    secondsOpt->excludes(samplesOpt);
    command->add_flag("--no-sleep", noSleep, "keep calling modules that asked to sleep");
}

// The count tells a given option from an unused member's starting value, such as rate 0. The pins
// are not copied: the render command passes them to describeTarget itself.
void RenderSettings::apply(const CLI::App* command, patchlang::RenderOptions& options) const {
    // The rate and the length are checked where the patch is built, whichever gave them.
    if (command->count("--rate")) options.rate = rate;
    if (command->count("--block")) options.block = block;
    if (command->count("--seconds")) options.seconds = seconds;
    if (command->count("--samples")) options.samples = samples;
    options.noSleep = noSleep;
}

}  // namespace modhost
