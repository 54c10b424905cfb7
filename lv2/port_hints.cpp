#include "lv2/port_hints.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace bridge {

namespace {

bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool isSwitch(const Port& p) {
    if (!p.enumeration || p.scalePoints.size() != 2) return false;
    std::map<int, std::string> byValue;
    for (const host::ListEntry& e : p.scalePoints) byValue[e.value] = lower(e.text);
    return byValue.size() == 2 && byValue[0] == "off" && byValue[1] == "on";
}

Unit unitOf(const std::string& name) {
    if (contains(name, "(Hz)")) return Unit::Hertz;
    if (contains(name, "(s)")) return Unit::Second;
    if (contains(name, "10=100%")) return Unit::TensOfPercent;
    if (contains(name, "Time")) return Unit::None;
    return Unit::Volt;
}

// "BASE N" as (BASE, N); nothing for a name that does not end in " " and digits.
std::optional<std::pair<std::string, int>> numbered(const std::string& name) {
    size_t digits = name.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1])) != 0) --digits;
    if (digits == name.size() || digits < 2 || name[digits - 1] != ' ' || name.size() - digits > 3) return std::nullopt;
    return std::make_pair(name.substr(0, digits - 1), std::stoi(name.substr(digits)));
}

void addGroups(const std::vector<host::PinInfo>& pins, Layout& layout) {
    std::map<std::string, std::set<int>> numbersOf;
    for (const host::PinInfo& pin : pins)
        if (auto n = numbered(pin.name)) numbersOf[n->first].insert(n->second);
    std::set<std::string> bases;
    std::set<int> waves;
    for (const auto& [base, numbers] : numbersOf)
        if (numbers.size() >= 2) {
            bases.insert(base);
            waves.insert(numbers.begin(), numbers.end());
        }
    if (bases.empty()) return;
    const bool byNumber = bases.size() > 1;
    std::map<std::string, int> groupOf;  // group symbol -> index
    for (Port& port : layout.ports) {
        if (port.pin < 0) continue;
        const auto n = numbered(pins[static_cast<size_t>(port.pin)].name);
        // By number, any pin of a wave's number joins it.
        if (!n || (byNumber ? waves.count(n->second) == 0 : bases.count(n->first) == 0)) continue;
        const std::string label = byNumber ? "Wave " + std::to_string(n->second) : n->first + "s";
        const std::string symbol = symbolFor(label);
        auto [it, fresh] = groupOf.emplace(symbol, static_cast<int>(layout.groups.size()));
        if (fresh) layout.groups.push_back({symbol, label});
        port.group = it->second;
    }
}

}  // namespace

void addHints(const std::vector<host::PinInfo>& pins, Layout& layout) {
    for (Port& port : layout.ports) {
        if (port.type != PortType::Control) continue;
        port.toggled = isSwitch(port);  // the keyboard's Gate too
        if (port.pin < 0) continue;
        const std::string& name = pins[static_cast<size_t>(port.pin)].name;
        port.enables = layout.instrument.present() && port.toggled && name == "Active";
        port.notOnGUI = name.rfind("Midi_to_CV:", 0) == 0;
        if (!port.enumeration) port.unit = unitOf(name);
    }
    addGroups(pins, layout);
}

}  // namespace bridge
