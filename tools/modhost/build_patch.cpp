/*
 * Builds a runnable patch from its description and the command line's options. Rate, block and
 * length are settled first, because the modules and the parsing of pin values depend on them.
 * Modules are then added, wired and given their inputs and resumes, and last the output pins are
 * chosen and checked. The result owns the host and the patch together.
 */
#include "tools/modhost/build_patch.h"

#include <map>

#include "host/error.h"

namespace modhost {

BuiltPatch buildPatch(const PatchDescription& description, const RenderOptions& options,
                      const LibraryLoader& load) {
    // The command line wins over the patch file, which wins over the default.
    const float rate = options.rate.value_or(description.rate.value_or(48000.0f));
    const int32_t block = options.block.value_or(description.block.value_or(64));

    // A length in seconds on the command line also beats a sample count in the file. With no
    // length given, one second is rendered: 48000 samples at 48000 Hz.
    int64_t samples = 0;
    if (options.samples) samples = *options.samples;
    else if (options.seconds) samples = secondsToClock(*options.seconds, rate);
    else if (description.samples) samples = *description.samples;
    else if (description.seconds) samples = secondsToClock(*description.seconds, rate);
    else samples = secondsToClock("1", rate);
    if (samples < 0) throw host::Error("negative length " + std::to_string(samples));

    BuiltPatch built;
    built.samples = samples;
    // The patch is given a reference to this host. Being on the heap, the host keeps its address
    // when the result is moved.
    built.host = std::make_unique<host::Host>();
    built.patch = std::make_unique<host::Patch>(*built.host, rate, block);
    host::Patch& patch = *built.patch;
    built.clock = RenderClock{rate, samples, description.baseDir};
    const RenderClock& clock = built.clock;
    std::map<std::string, std::shared_ptr<host::Library>> libraries;
    for (const ModuleDescription& m : description.modules) {
        // Modules that name the same library share one load of it.
        auto& lib = libraries[m.library];
        if (!lib) lib = load(m.library);
        // A link pin given "none" is left unwired; every other link pin carries the host's
        // table provider.
        bool unlinked = false;
        // The link mode is passed when the module is added, so its pin texts are searched before
        // the instance exists.
        for (const auto& pinValue : m.pins) unlinked = unlinked || pinValue.second == "none";
        patch.add(m.name, lib, unlinked ? host::LinkMode::Unwired : host::LinkMode::TableProvider);
    }
    // Wired only after all modules are added, since a wire may name a module that comes later in
    // the description.
    for (const auto& [from, to] : description.wires) patch.wire(from, to);
    for (const ModuleDescription& m : description.modules) {
        host::Instance& instance = patch.module(m.name);
        for (const auto& [pinName, value] : m.pins) {
            const int pin = instance.pinIndex(pinName);
            if (instance.pins()[static_cast<size_t>(pin)].isLink()) {
                if (value != "none") throw host::Error("link pin '" + pinName + "' takes only the value 'none' (unwired)");
                continue;
            }
            instance.setInput(pin, parsePinValue(instance.pins()[static_cast<size_t>(pin)], value, clock));
        }
        // Resume times are in seconds and become sample clocks at the rate settled above.
        for (const std::string& t : m.resume) instance.scheduleResume(secondsToClock(t, rate), 0);
    }
    patch.setNoSleep(options.noSleep || description.noSleep);

    if (description.outputs.empty()) {
        built.outputs = patch.allOutputs();
    } else {
        for (const std::string& o : description.outputs) {
            // The first colon separates module and pin, so a pin name may itself contain one.
            const size_t colon = o.find(':');
            if (colon == std::string::npos) throw host::Error("output '" + o + "' is not 'module:Pin'");
            host::Instance& m = patch.module(o.substr(0, colon));
            built.outputs.push_back({m.name(), m.pinIndex(o.substr(colon + 1))});
        }
    }
    patch.channelNames(built.outputs);  // refuses a pin that is no audio pin, before any file
    return built;
}

}  // namespace modhost
