/*
 * Takes one pass over the ports to raise the declared switches' defaults and note the main input
 * and the wet outputs. A dry level port is then appended only if a wet output turned up.
 */
#include "lv2/insert_ports.h"

#include "host/error.h"
#include "lv2/port_hints.h"

namespace bridge {

void addInsertPorts(const std::vector<host::PinInfo>& pins, Layout& layout) {
    Insert insert;
    for (Port& port : layout.ports) {
        // A port without a pin, like the dry level's own -1 below, has no entry in pins.
        if (port.pin < 0) continue;
        const host::PinInfo& pin = pins[static_cast<size_t>(port.pin)];
        if (port.type == PortType::Control && pin.has(frame::kOnInPlugin)) {
            if (!isSwitch(port)) throw host::Error("the pin '" + pin.name + "' starts ON but is no OFF/ON switch");
            port.defaultValue = 1;
        }
        if (port.type == PortType::AudioIn && pin.role == frame::PinRole::MainInput)
            insert.mainInput = static_cast<int>(port.index);
        if (port.type == PortType::AudioOut && pin.has(frame::kWetOutput)) insert.wet.push_back(static_cast<int>(port.index));
    }
    if (insert.wet.empty()) return;
    if (insert.mainInput < 0) throw host::Error("a wet-only output, but no main input to add beside it");
    Port dry;
    dry.type = PortType::Control;
    dry.pin = -1;
    dry.symbol = "dry_level";
    dry.name = "Dry Level";
    dry.defaultValue = kFullDryLevel;
    dry.minimum = 0;
    dry.maximum = kFullDryLevel;
    dry.unit = Unit::TensOfPercent;
    insert.dryPort = addPort(layout, dry);
    // Stored only here, so a layout without a wet output keeps its insert as it was.
    layout.insert = insert;
}

}  // namespace bridge
