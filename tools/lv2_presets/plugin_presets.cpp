/*
 * Turns the presets a plug-in file lists into full sets of control values, checked against the
 * library itself. A probe instance supplies the pins, the port layout is derived from them, and
 * the control ports are sorted by name into settable and refused ones. Each preset's settings are
 * then looked up in those two maps, gathered by port symbol and written out in layout order. The
 * first bad setting throws host::Error, so the caller gets either the whole list or nothing.
 */
#include "tools/lv2_presets/plugin_presets.h"

#include <map>
#include <optional>
#include <set>

#include "host/error.h"
#include "host/host.h"
#include "host/instance.h"
#include "host/patch_language/pin_value.h"
#include "host/pin_text.h"
#include "lv2/port_layout.h"

namespace lv2presets {

namespace {

// The keyboard's ports: the player's, set by no preset.
bool isKeyboardPort(const bridge::Layout& layout, int port) {
    const bridge::Instrument& k = layout.instrument;
    return port == k.midiPort || port == k.gatePort || port == k.bendRangePort || port == k.channelPort;
}

}  // namespace

std::vector<bridge::PresetDescription> presetsOf(const bridge::PluginFile& file,
                                                 const std::shared_ptr<host::Library>& library) {
    host::Host h;
    // Opened for its pin table only: no audio is run through it here.
    host::Instance probe(h, library, library->name(), 48000.0f, 64, host::LinkMode::Unwired);
    const std::vector<host::PinInfo>& pins = probe.pins();
    // settable holds pointers into layout.ports, so the layout must stay alive and unchanged until
    // the last preset is built.
    const bridge::Layout layout = bridge::layoutOf(pins);
    // What a preset may set, by the name hosts show: a control port, unless the keyboard's or
    // a setting every instance shares.
    std::map<std::string, const bridge::Port*> settable;
    std::map<std::string, std::string> refused;  // name -> why
    for (const bridge::Port& port : layout.ports) {
        if (port.type != bridge::PortType::Control) continue;
        // A negative port.pin marks a port with no pin behind it; such a port cannot carry the
        // library-wide flag, and its settings are read as plain numbers further down.
        const host::PinInfo* pin = port.pin >= 0 ? &pins[static_cast<size_t>(port.pin)] : nullptr;
        if (isKeyboardPort(layout, static_cast<int>(port.index))) refused[port.name] = "the keyboard's, the player's to set";
        else if (pin != nullptr && pin->has(frame::kLibraryWideStatus))
            refused[port.name] = "shared by every instance: a preset on one would change all";
        else settable[port.name] = &port;
    }
    // The refused names are looked up before the settable ones, so a signal input gets this reason
    // instead of being reported as a name the plug-in does not have.
    for (const host::PinInfo& pin : pins)
        if (pin.role == frame::PinRole::MainInput || pin.role == frame::PinRole::SideChain)
            refused[pin.name] = "a signal input, which has no control";

    patchlang::RenderClock clock;
    std::vector<bridge::PresetDescription> presets;
    std::set<std::string> uris;
    for (const bridge::PresetSource& source : file.presets) {
        const std::string where = file.deliverable + ": the preset '" + source.label + "'";
        std::map<std::string, double> named;  // symbol -> value
        for (const auto& [name, text] : source.settings) {
            if (refused.count(name) != 0) throw host::Error(where + " sets '" + name + "': " + refused[name]);
            const auto it = settable.find(name);
            if (it == settable.end()) throw host::Error(where + " sets '" + name + "', which the plug-in does not have");
            const bridge::Port& control = *it->second;
            std::optional<double> value;
            if (control.pin >= 0) {
                const host::PinInfo& pin = pins[static_cast<size_t>(control.pin)];
                host::InputPlan plan;
                try {
                    plan = patchlang::parsePinValue(pin, text, clock);
                } catch (const host::Error& e) {
                    // Thrown again with the plug-in and the preset in front, which the parser of a
                    // single pin value is not given.
                    throw host::Error(where + ": " + e.what());
                }
                // More than one step is a timeline; a single step can still move when its signal
                // is a stream, so both are tested.
                if (plan.size() > 1 || plan[0].signal.kind == host::Signal::Kind::Stream)
                    throw host::Error(where + " gives '" + name + "' a value that moves: a preset holds values");
                // A list's value as the plan holds it; an audio pin's number as typed (panel units).
                value = pin.isList() ? std::optional<double>(plan[0].signal.value) : host::parseNumber(text);
            } else {
                value = host::parseNumber(text);
            }
            if (!value) throw host::Error(where + " gives '" + name + "' no number: '" + text + "'");
            // Both ends belong to the range: with limits 0 and 10, the values 0 and 10 pass and
            // 10.5 is refused.
            if (*value < control.minimum || *value > control.maximum)
                throw host::Error(where + " gives '" + name + "' " + text + ", outside its range");
            named[control.symbol] = *value;
        }
        bridge::PresetDescription preset;
        preset.uri = std::string(bridge::kProjectUri) + ":preset:" + file.deliverable + ":" + bridge::symbolFor(source.label);
        // The set lives for one call, so it compares the presets of this file only; the
        // deliverable within the URI keeps different plug-ins apart.
        if (!uris.insert(preset.uri).second) throw host::Error(where + ": another preset's label makes the same URI");
        preset.deliverable = file.deliverable;
        preset.label = source.label;
        preset.comment = source.comment;
        // Walks the ports, not the settings, so each preset lists the same symbols in the same
        // order. With three settable controls and one setting, the other two get their default
        // values.
        for (const bridge::Port& port : layout.ports) {
            if (port.type != bridge::PortType::Control || settable.count(port.name) == 0) continue;
            const auto v = named.find(port.symbol);
            preset.values.emplace_back(port.symbol, v != named.end() ? v->second : port.defaultValue);
        }
        presets.push_back(std::move(preset));
    }
    return presets;
}

}  // namespace lv2presets
