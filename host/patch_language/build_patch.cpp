#include "host/patch_language/build_patch.h"

#include <map>

#include "host/error.h"
#include "host/patch_language/did_you_mean.h"
#include "host/patch_language/fixed_values.h"
#include "host/sample_rate.h"

namespace patchlang {

namespace {

// The first length that is set wins, so an option in seconds beats a description in samples:
// seconds "2" against 100 samples gives 96000 at 48000 Hz. With no length given, one second is
// rendered.
int64_t renderLength(const PatchDescription& description, const RenderOptions& options, float rate) {
    if (options.samples) return *options.samples;
    if (options.seconds) return secondsToClock(*options.seconds, rate);
    if (description.samples) return *description.samples;
    if (description.seconds) return secondsToClock(*description.seconds, rate);
    return secondsToClock("1", rate);
}

// A pin of `m` by its name, or #INDEX; a name that names none is refused with the closest.
int pinNamed(const host::Instance& m, const std::string& name) {
    std::vector<std::string> names;
    for (const host::PinInfo& p : m.pins()) {
        if (p.name == name) return p.index;
        names.push_back(p.name);
    }
    if (!name.empty() && name[0] == '#') return m.pinIndex(name);
    throw host::Error("module '" + m.name() + "' has no pin named '" + name + "'" + didYouMean(name, names, "its pins"));
}

host::Instance& moduleNamed(host::Patch& patch, const std::string& name) {
    std::vector<std::string> names;
    for (const auto& m : patch.modules()) {
        if (m->name() == name) return *m;
        names.push_back(m->name());
    }
    throw host::Error("no module named '" + name + "' in the patch" + didYouMean(name, names, "its modules"));
}

// "module:Pin" of a module of the patch, as a pin index.
std::pair<host::Instance*, int> pinOf(host::Patch& patch, const std::string& end, const char* what) {
    const size_t colon = end.find(':');
    if (colon == std::string::npos) throw host::Error(std::string(what) + " '" + end + "' is not 'module:Pin'");
    host::Instance& m = moduleNamed(patch, end.substr(0, colon));
    return {&m, pinNamed(m, end.substr(colon + 1))};
}

struct PinSetting {
    std::string name;  // as given
    std::string value;
};

// The settings of a module by pin: the patch's own, then the command line's over them. Either
// may give a pin once only ("Add" and "#3" are one pin): of two values one was not meant.
std::map<int, PinSetting> settingsOf(const host::Instance& instance, const ModuleDescription& m) {
    std::map<int, PinSetting> settings;
    for (const auto* given : {&m.pins, &m.overrides}) {
        std::map<int, PinSetting> these;
        for (const auto& [name, value] : *given) {
            const int pin = pinNamed(instance, name);
            const auto [at, fresh] = these.emplace(pin, PinSetting{name, value});
            if (!fresh)
                throw host::Error("pin '" + m.name + ":" + instance.pins()[static_cast<size_t>(pin)].name +
                                  "' is given twice ('" + at->second.name + "=" + at->second.value + "' and '" + name +
                                  "=" + value + "'): give each pin one value");
        }
        for (auto& [pin, setting] : these) settings[pin] = setting;
    }
    return settings;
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
        for (const auto* given : {&m.pins, &m.overrides})
            for (const auto& pinValue : *given) unlinked = unlinked || pinValue.second == "none";
        patch.add(m.name, lib, unlinked ? host::LinkMode::Unwired : host::LinkMode::TableProvider);
    }
    // Where each wire ends, so that a pin given a wire and a value too is named as such.
    std::map<std::pair<host::Instance*, int>, std::string> wiredFrom;
    for (const auto& [from, to] : description.wires) {
        // Both ends named first, so that a misspelt one is refused with the names there are.
        pinOf(patch, from, "wire end");
        const auto end = pinOf(patch, to, "wire end");
        patch.wire(from, to);
        wiredFrom[end] = from;
    }
    for (const ModuleDescription& m : description.modules) {
        host::Instance& instance = patch.module(m.name);
        std::map<int, GivenPlan> given;  // for options.warn
        for (const auto& [pin, setting] : settingsOf(instance, m)) {
            const std::string& pinName = setting.name;
            const std::string& value = setting.value;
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
