#include "lv2/port_layout.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <optional>

#include "host/error.h"
#include "host/pin_roles.h"
#include "host/pin_text.h"
#include "lv2/insert_ports.h"
#include "lv2/instrument_ports.h"
#include "lv2/port_hints.h"
#include "lv2/reach_ports.h"

namespace bridge {

namespace {

// Without a range text a setting spans the panel's usual -10..10 V.
constexpr double kDefaultLower = -10.0;
constexpr double kDefaultUpper = 10.0;

// A time that a mode list counts in seconds, milliseconds or samples (big_delay's Delay_Time,
// by its Time Mode): its pin range (0..174) holds seconds only, so that 500 ms or 500 samples could
// not be set. One LV2 control serves every mode (a description's range cannot follow another
// port), so with a declared reach it runs to the longest delay the module reaches in any unit
// at any rate the bridge serves (the memory at 384 kHz counted in samples: 67108860), which
// the bridge then holds to the current unit's reach (reach_ports.h). The scale is logarithmic
// from 0.001 (1 ms in Time(s); the finest step of the pin's default "1.000"), so that one
// slider reaches a millisecond as well as 174 seconds. The bridge still takes 0 (no delay)
// from a host that passes values as typed.
constexpr double kLogarithmicFrom = 0.001;

using frame::PinRole;

// The role the module declares for a pin, refused when its kind cannot take it.
PinRole roleOf(const host::PinInfo& pin) {
    const std::string fault = host::roleFault(pin);
    if (!fault.empty()) throw host::Error("the pin '" + pin.name + "' " + fault);
    return pin.role;
}

double defaultOf(const host::PinInfo& pin) {
    if (!pin.defaultText) return 0.0;
    std::optional<double> v = host::parseNumber(*pin.defaultText);
    return v ? *v : 0.0;
}

}  // namespace

bool isPlugin(const std::vector<host::PinInfo>& pins) {
    return std::any_of(pins.begin(), pins.end(), [](const host::PinInfo& p) { return p.role == PinRole::Output; });
}

std::string symbolFor(const std::string& pinName) {
    std::string s;
    bool gap = false;
    for (char c : pinName) {
        const auto u = static_cast<unsigned char>(c);
        const bool keep = (u < 128) && (std::isalnum(u) != 0);
        if (!keep) {
            gap = true;
            continue;
        }
        if (gap && !s.empty()) s += '_';
        gap = false;
        s += static_cast<char>(std::tolower(u));
    }
    if (s.empty()) return "pin";
    if (std::isdigit(static_cast<unsigned char>(s[0])) != 0) s.insert(s.begin(), '_');
    return s;
}

std::string labelOf(const std::string& entryText) {
    std::string out;
    bool gap = false;
    for (char c : entryText) {
        if (c == '\t' || c == ' ') {
            gap = true;
            continue;
        }
        if (gap && !out.empty()) out += ' ';
        gap = false;
        out += c;
    }
    return out;
}

Layout layoutOf(const std::vector<host::PinInfo>& pins) {
    Layout layout;
    auto addPort = [&](Port port) { return bridge::addPort(layout, std::move(port)); };

    for (const host::PinInfo& pin : pins) {
        const std::string symbol = symbolFor(pin.name);
        const PinRole role = roleOf(pin);
        if (role == PinRole::None) continue;
        if (role == PinRole::Output) {
            Port out;
            out.type = PortType::AudioOut;
            out.pin = pin.index;
            out.symbol = symbol;
            out.name = pin.name;
            layout.outputs.emplace_back(pin.index, addPort(out));
            continue;
        }
        Route route;
        route.throughWorker = pin.has(frame::kAllocatingStatus);
        route.pin = pin.index;
        if (pin.isList()) {
            Port control;
            control.type = PortType::Control;
            control.pin = pin.index;
            control.symbol = symbol;
            control.name = pin.name;
            control.enumeration = true;
            for (const host::ListEntry& e : pin.entries) control.scalePoints.push_back({labelOf(e.text), e.value});
            if (!control.scalePoints.empty()) {
                auto [lo, hi] = std::minmax_element(
                    control.scalePoints.begin(), control.scalePoints.end(),
                    [](const host::ListEntry& a, const host::ListEntry& b) { return a.value < b.value; });
                control.minimum = lo->value;
                control.maximum = hi->value;
            }
            control.defaultValue = std::clamp(std::round(defaultOf(pin)), control.minimum, control.maximum);
            route.kind = host::ExternalInputs::Kind::List;
            route.control = addPort(control);
        } else if (role == PinRole::MainInput || role == PinRole::SideChain) {
            Port audio;
            audio.type = PortType::AudioIn;
            audio.pin = pin.index;
            audio.symbol = symbol;
            audio.name = pin.name;
            audio.sideChain = role == PinRole::SideChain;
            if (!audio.sideChain && layout.hasMainInput)
                throw host::Error("the pin '" + pin.name + "' is a second main input");
            layout.hasMainInput = layout.hasMainInput || !audio.sideChain;
            route.kind = host::ExternalInputs::Kind::Stream;
            route.audio = addPort(audio);
        } else {
            Port control;
            control.type = PortType::Control;
            control.pin = pin.index;
            control.symbol = symbol;
            control.name = pin.name;
            control.defaultValue = defaultOf(pin);
            control.minimum = pin.range ? std::min(pin.range->lower, pin.range->upper) : kDefaultLower;
            control.maximum = pin.range ? std::max(pin.range->lower, pin.range->upper) : kDefaultUpper;
            control.minimum = std::min(control.minimum, control.defaultValue);
            control.maximum = std::max(control.maximum, control.defaultValue);
            if (pin.delayReach) control.maximum = std::max(control.maximum, host::widestReachPanel(*pin.delayReach));
            if (pin.has(frame::kTimeInEveryMode)) control.logarithmicFrom = kLogarithmicFrom;
            route.delayReach = pin.delayReach;
            Port mod;
            mod.type = PortType::AudioIn;
            mod.pin = pin.index;
            mod.symbol = symbol + "_mod";
            mod.name = pin.name + " (mod)";
            mod.sideChain = true;
            route.kind = host::ExternalInputs::Kind::Sum;
            route.control = addPort(control);
            route.audio = addPort(mod);
        }
        layout.inputs.push_back(route);
    }
    addInstrumentPorts(pins, layout);
    addInsertPorts(pins, layout);
    addReachPorts(pins, layout);
    addHints(pins, layout);
    std::map<std::string, std::string> symbolOwner;  // symbol -> port name
    for (const Port& port : layout.ports) {
        auto [it, fresh] = symbolOwner.emplace(port.symbol, port.name);
        if (!fresh)
            throw host::Error("the ports '" + it->second + "' and '" + port.name + "' would share the symbol '" +
                              port.symbol + "'");
    }
    return layout;
}

int addPort(Layout& layout, Port port) {
    port.index = static_cast<uint32_t>(layout.ports.size());
    layout.ports.push_back(std::move(port));
    return static_cast<int>(layout.ports.size() - 1);
}

}  // namespace bridge
