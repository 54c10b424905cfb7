/*
 * Completes a layout whose ports already exist with what a host displays: switches, bypass, units,
 * percent labels and groups. addHints works on the control ports one by one, then groups the ports
 * of every type in a second pass. It reads each port's pin number as an index into the pin list,
 * so the two must match.
 */
#include "lv2/port_hints.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <string>

#include "host/error.h"

namespace bridge {

namespace {

std::string lower(std::string s) {
    // The cast to unsigned char matters: tolower is undefined for a negative char.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

Unit unitOf(frame::PinUnit unit) {
    switch (unit) {
    case frame::PinUnit::Volt: return Unit::Volt;
    case frame::PinUnit::Hertz: return Unit::Hertz;
    case frame::PinUnit::Second: return Unit::Second;
    case frame::PinUnit::TensOfPercent: return Unit::TensOfPercent;
    case frame::PinUnit::Ratio: return Unit::Ratio;
    case frame::PinUnit::None: break;
    }
    return Unit::None;
}

// A new label gets the group count before its push as its index, so labels A, B, A give 0, 1, 0.
// Ports without a pin keep the group they came with.
void addGroups(const std::vector<host::PinInfo>& pins, Layout& layout) {
    std::map<std::string, int> groupOf;  // label -> index
    for (Port& port : layout.ports) {
        if (port.pin < 0) continue;
        const std::string& label = pins[static_cast<size_t>(port.pin)].group;
        if (label.empty()) continue;
        auto [it, fresh] = groupOf.emplace(label, static_cast<int>(layout.groups.size()));
        if (fresh) layout.groups.push_back({symbolFor(label), label});
        port.group = it->second;
    }
}

// "0 %", "10 %", ... at each whole panel unit of the range.
void addPercentPoints(Port& port) {
    // Rounding inwards keeps the labels within the range: -0.5 to 2.3 gives 0, 1 and 2.
    for (int v = static_cast<int>(std::ceil(port.minimum)); v <= static_cast<int>(std::floor(port.maximum)); ++v)
        port.scalePoints.push_back({std::to_string(v * 10) + " %", v});
}

}  // namespace

bool isSwitch(const Port& p) {
    if (!p.enumeration || p.scalePoints.size() != 2) return false;
    std::map<int, std::string> byValue;
    for (const host::ListEntry& e : p.scalePoints) byValue[e.value] = lower(e.text);
    // The size is tested first because operator[] adds missing keys; two entries sharing one value
    // leave a size of 1.
    return byValue.size() == 2 && byValue[0] == "off" && byValue[1] == "on";
}

void addHints(const std::vector<host::PinInfo>& pins, Layout& layout) {
    for (Port& port : layout.ports) {
        if (port.type != PortType::Control && port.type != PortType::ControlOut) continue;
        port.toggled = isSwitch(port);  // the keyboard's Gate too
        if (port.pin >= 0) {
            const host::PinInfo& pin = pins[static_cast<size_t>(port.pin)];
            port.enables = pin.has(frame::kBypass);
            // Relies on toggled having been set just above.
            if (port.enables && !port.toggled) throw host::Error("the bypass '" + pin.name + "' is no OFF/ON switch");
            port.notOnGUI = pin.has(frame::kWiredOnly);
            if (!port.enumeration) port.unit = unitOf(pin.unit);
        }
        if (!port.enumeration && port.unit == Unit::TensOfPercent) addPercentPoints(port);  // the dry level too
    }
    addGroups(pins, layout);
}

}  // namespace bridge
