#include "host/patch_language/build_patch.h"

#include <map>

#include "host/error.h"
#include "host/patch_language/fixed_values.h"
#include "host/sample_rate.h"

namespace patchlang {

namespace {

int64_t renderLength(const PatchDescription& description, const RenderOptions& options, float rate) {
    if (options.samples) return *options.samples;
    if (options.seconds) return secondsToClock(*options.seconds, rate);
    if (description.samples) return *description.samples;
    if (description.seconds) return secondsToClock(*description.seconds, rate);
    return secondsToClock("1", rate);
}

// "module:Pin" of a module of the patch, as a pin index.
std::pair<host::Instance*, int> pinOf(host::Patch& patch, const std::string& end, const char* what) {
    const size_t colon = end.find(':');
    if (colon == std::string::npos) throw host::Error(std::string(what) + " '" + end + "' is not 'module:Pin'");
    host::Instance& m = patch.module(end.substr(0, colon));
    return {&m, m.pinIndex(end.substr(colon + 1))};
}

}  // namespace

BuiltPatch buildPatch(const PatchDescription& description, const RenderOptions& options,
                      const LibraryLoader& load) {
    // The rate first: every length and time below is counted in its samples.
    const double rateHz = options.rate.value_or(description.rate.value_or(48000.0));
    host::requireSampleRate(rateHz);
    const auto rate = static_cast<float>(rateHz);  // whole and at most 384000: exact
    const int32_t block = options.block.value_or(description.block.value_or(64));
    const int64_t samples = renderLength(description, options, rate);
    if (samples < 0) throw host::Error("negative length " + std::to_string(samples));
    if (samples > kLongestRenderSamples)
        throw host::Error("length " + std::to_string(samples) + " samples is too long (at most " +
                          std::to_string(kLongestRenderSamples) + ")");

    BuiltPatch built;
    built.samples = samples;
    built.host = std::make_unique<host::Host>();
    built.patch = std::make_unique<host::Patch>(*built.host, rate, block);
    host::Patch& patch = *built.patch;
    built.clock = RenderClock{rate, samples, description.baseDir};
    const RenderClock& clock = built.clock;
    std::map<std::string, std::shared_ptr<host::Library>> libraries;
    for (const ModuleDescription& m : description.modules) {
        auto& lib = libraries[m.library];
        if (!lib) lib = load(m.library);
        // A link pin given "none" is left unwired; every other link pin carries the host's
        // table provider.
        bool unlinked = false;
        for (const auto& pinValue : m.pins) unlinked = unlinked || pinValue.second == "none";
        patch.add(m.name, lib, unlinked ? host::LinkMode::Unwired : host::LinkMode::TableProvider);
    }
    // Where each wire ends, so that a pin given a wire and a value too is named as such.
    std::map<std::pair<host::Instance*, int>, std::string> wiredFrom;
    for (const auto& [from, to] : description.wires) {
        patch.wire(from, to);
        wiredFrom[pinOf(patch, to, "wire end")] = from;
    }
    for (const ModuleDescription& m : description.modules) {
        host::Instance& instance = patch.module(m.name);
        std::map<int, GivenPlan> given;  // for options.warn
        for (const auto& [pinName, value] : m.pins) {
            const int pin = instance.pinIndex(pinName);
            const host::PinInfo& info = instance.pins()[static_cast<size_t>(pin)];
            const auto wire = wiredFrom.find({&instance, pin});
            if (wire != wiredFrom.end())
                throw host::Error("pin '" + m.name + ":" + info.name + "' is given both a value ('" + value +
                                  "') and a wire (from '" + wire->second + "'): give it one or the other");
            if (info.isLink()) {
                if (value != "none") throw host::Error("link pin '" + pinName + "' takes only the value 'none' (unwired)");
                continue;
            }
            try {
                host::InputPlan plan = parsePinValue(info, value, clock);
                if (options.warn) given[pin] = givenPlanOf(plan);
                instance.setInput(pin, std::move(plan));
            } catch (const host::Error& e) {
                throw host::Error("module '" + m.name + "', " + e.what());
            }
        }
        if (options.warn)
            for (const std::string& line : fixedValueWarnings(instance, given, samples)) options.warn(line);
        for (const std::string& t : m.resume) instance.scheduleResume(secondsToClock(t, rate), 0);
    }
    patch.setNoSleep(options.noSleep || description.noSleep);

    if (description.outputs.empty()) {
        built.outputs = patch.allOutputs();
    } else {
        for (const std::string& o : description.outputs) {
            const auto [m, pin] = pinOf(patch, o, "output");
            const host::PinInfo& info = m->pins()[static_cast<size_t>(pin)];
            if (info.isInput()) throw host::Error("output '" + o + "' is an input pin: only outputs are written");
            if (!info.isAudio()) throw host::Error("output '" + o + "' is no audio pin: only audio outputs are written");
            built.outputs.push_back({m->name(), pin});
        }
    }
    return built;
}

}  // namespace patchlang
