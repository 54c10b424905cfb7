#include "tools/modhost/render_settings.h"

#include <CLI/CLI.hpp>

#include "host/error.h"

namespace modhost {

void RenderSettings::declare(CLI::App* command) {
    command->add_option("--pin", pins, "\"NAME=VALUE\" (NAME may be #INDEX), or \"MODULE:PIN=VALUE\" in a patch");
    command->add_option("--rate", rate, "sample rate in Hz (default: the patch's, else 48000)");
    command->add_option("--block", block, "block size in samples (default: the patch's, else 64)");
    auto* secondsOpt = command->add_option("--seconds", seconds, "length in seconds (default: the patch's, else 1)");
    auto* samplesOpt = command->add_option("--samples", samples, "length in samples");
    secondsOpt->excludes(samplesOpt);
    command->add_flag("--no-sleep", noSleep, "keep calling modules that asked to sleep");
}

void RenderSettings::apply(const CLI::App* command, RenderOptions& options) const {
    if (command->count("--rate")) {
        if (!(rate >= 1 && rate <= 768000)) throw host::Error("sample rate " + std::to_string(rate) + " is outside 1..768000");
        options.rate = static_cast<float>(rate);
    }
    if (command->count("--block")) options.block = block;
    if (!seconds.empty()) options.seconds = seconds;
    if (command->count("--samples")) {
        if (samples < 0) throw host::Error("negative length " + std::to_string(samples));
        options.samples = samples;
    }
    options.noSleep = noSleep;
}

}  // namespace modhost
