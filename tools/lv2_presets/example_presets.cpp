/*
 * Turns a patch file into preset descriptions, one for each module whose pins make it a plug-in.
 * Each module is instantiated briefly to read its pins, and the patch's wires and pin texts are
 * then sorted into fixed values and reasons for leaving a pin out. A walk over the plug-in's input
 * routes combines both with the control defaults into the preset's values. The reasons that remain
 * become the report lines.
 */
#include "tools/lv2_presets/example_presets.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>

#include "host/host.h"
#include "host/instance.h"
#include "host/patch_language/patch_description.h"
#include "host/patch_language/pin_value.h"
#include "host/pin_text.h"
#include "lv2/port_layout.h"

namespace lv2presets {

namespace {

// The module of a wire's end "m:Pin" (split at the first ":": a pin name may hold one).
std::string moduleOf(const std::string& end) { return end.substr(0, end.find(':')); }
// Only the first colon splits, so "vol:Level: 10=100%" gives the pin "Level: 10=100%". An end
// without a colon gives an empty name.
std::string pinOf(const std::string& end) {
    const size_t colon = end.find(':');
    return colon == std::string::npos ? "" : end.substr(colon + 1);
}

}  // namespace

ExamplePresets presetsOf(const std::string& patchPath, const patchlang::LibraryLoader& load) {
    const patchlang::PatchDescription patch = patchlang::loadPatchFile(patchPath);
    const std::string example = std::filesystem::path(patchPath).stem().string();
    patchlang::RenderClock clock;
    clock.baseDir = patch.baseDir;
    ExamplePresets result;
    for (const patchlang::ModuleDescription& m : patch.modules) {
        std::shared_ptr<host::Library> library = load(m.library);
        host::Host h;
        // Made only to read the pins; nothing is rendered with it. The host is declared first, so
        // it is destroyed after the instance that refers to it.
        host::Instance probe(h, library, m.name, 48000.0f, 64, host::LinkMode::Unwired);
        const std::vector<host::PinInfo>& pins = probe.pins();
        if (!bridge::isPlugin(pins)) continue;
        const bridge::Layout layout = bridge::layoutOf(pins);

        // What the patch does with each pin it names: a fixed value, or why the pin stays out.
        std::map<int, double> fixed;
        // Keyed by pin index, so a pin has one reason, a later one replacing an earlier one, and
        // the report comes out in pin order.
        std::map<int, std::string> leftOut;
        for (const auto& [from, to] : patch.wires)
            if (moduleOf(to) == m.name) leftOut[probe.pinIndex(pinOf(to))] = "wired";
        for (const auto& [name, text] : m.pins) {
            const host::PinInfo& pin = pins[static_cast<size_t>(probe.pinIndex(name))];
            const host::InputPlan plan = patchlang::parsePinValue(pin, text, clock);
            // More than one entry means the value changes during the render, which a single preset
            // value cannot express.
            if (plan.size() > 1) leftOut[pin.index] = "a timeline";
            else if (plan[0].signal.kind == host::Signal::Kind::Stream) leftOut[pin.index] = "a stream";
            // A list's value as the plan holds it; an audio pin's number as typed (panel units).
            else fixed[pin.index] = pin.isList() ? plan[0].signal.value : host::parseNumber(text).value_or(0.0);
        }

        bridge::PresetDescription preset;
        preset.uri = std::string(bridge::kProjectUri) + ":preset:" + example + ":" + m.name;
        preset.deliverable = library->name();
        preset.label = example + ": " + m.name;
        for (const bridge::Route& r : layout.inputs) {
            if (r.control < 0) {
                // Reported only when the patch gave the pin a value; an input without a control
                // that the patch does not mention is passed over silently.
                if (fixed.count(r.pin) != 0) leftOut[r.pin] = "a signal input: no control";
                continue;
            }
            // A pin left out gets no entry at all, not even its default.
            if (leftOut.count(r.pin) != 0) continue;
            const bridge::Port& control = layout.ports[static_cast<size_t>(r.control)];
            const auto it = fixed.find(r.pin);
            const double v = it != fixed.end() ? it->second : control.defaultValue;
            // The patch's number may lie outside the control's range: 12 for a control from 0 to
            // 10 is stored as 10.
            preset.values.emplace_back(control.symbol, std::clamp(v, control.minimum, control.maximum));
        }
        for (const auto& [pin, why] : leftOut)
            if (!pins[static_cast<size_t>(pin)].isLink())  // a link is no port: nothing to leave out
                result.leftOut.push_back(m.name + ": " + pins[static_cast<size_t>(pin)].name + " (" + why + ")");
        result.presets.push_back(std::move(preset));
    }
    return result;
}

}  // namespace lv2presets
