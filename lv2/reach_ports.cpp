/*
 * Completes a layout whose input routes and control ports already exist: each route that has both
 * a delay reach and a control gets its unit list's route, a new output port and the help texts of
 * both ports. Pins supply the names and list entries, while routes and ports are changed in place.
 * New ports go behind the existing ones, so earlier port indices stay valid.
 */
#include "lv2/reach_ports.h"

#include <string>

#include "host/delay_reach.h"
#include "host/error.h"
#include "host/pin_text.h"

namespace bridge {

namespace {

// The rate the comment's figures are given at: the most common one.
constexpr float kCommentRate = 48000.0f;

// A value without an entry is shown as its number, so the help text never lacks a unit.
std::string unitName(const host::PinInfo& list, int value) {
    for (const host::ListEntry& e : list.entries)
        if (e.value == value) return labelOf(e.text);
    return std::to_string(value);
}

std::string memoryText(const host::DelayReachDeclaration& d) {
    std::string t;
    for (size_t k = 0; k < d.memory.size(); ++k) {
        t += k == 0 ? "" : ", ";
        t += std::to_string(d.memory[k].samples) + " samples";
        // A tier stores only the rate it starts above, so its upper bound is read from the next
        // one. Three tiers read "at rates up to", "up to", "above"; a single tier gets no rate at
        // all.
        if (k + 1 < d.memory.size()) t += (k == 0 ? " at rates up to " : " up to ") + host::numberText(d.memory[k + 1].aboveHz) + " Hz";
        else if (k > 0) t += " above " + host::numberText(d.memory[k].aboveHz) + " Hz";
    }
    return t;
}

}  // namespace

void addReachPorts(const std::vector<host::PinInfo>& pins, Layout& layout) {
    for (Route& route : layout.inputs) {
        if (!route.delayReach || route.control < 0) continue;
        const host::DelayReachDeclaration& d = *route.delayReach;
        const host::PinInfo& pin = pins[static_cast<size_t>(route.pin)];
        // Only a route of kind List counts; if several match, the last one wins.
        for (size_t r = 0; r < layout.inputs.size(); ++r)
            if (layout.inputs[r].pin == d.unitList && layout.inputs[r].kind == host::ExternalInputs::Kind::List)
                route.unitRoute = static_cast<int>(r);
        if (route.unitRoute < 0)
            throw host::Error("the pin '" + pin.name + "' declares a reach whose unit no list input chooses");
        const host::PinInfo& list = pins[static_cast<size_t>(d.unitList)];

        // This reference points into layout.ports, which addPort grows, so it must not be used
        // after that call.
        Port& control = layout.ports[static_cast<size_t>(route.control)];
        Port used;
        used.type = PortType::ControlOut;
        used.pin = pin.index;
        used.symbol = control.symbol + "_used";
        used.name = pin.name + " used";
        // The same range and scale let both ports be compared directly.
        used.minimum = control.minimum;
        used.maximum = control.maximum;
        used.defaultValue = control.defaultValue;
        used.logarithmicFrom = control.logarithmicFrom;

        std::string reaches;
        for (const host::Reach& r : host::reachesAt(d, kCommentRate))
            reaches += (reaches.empty() ? "" : ", ") + unitName(list, r.listValue) + " " + host::numberText(r.lowestPanel) +
                       " to " + host::numberText(r.highestPanel);
        control.comment = "The bridge holds it to what the module's memory holds in the current " + list.name +
                          " at the host's sample rate (" + memoryText(d) + "; at " + host::numberText(kCommentRate) +
                          " Hz: " + reaches + "); " + used.symbol + " shows the value the module takes.";
        used.comment = "The " + pin.name + " the module takes: the control's value, or the end of what the memory holds "
                       "in the current " + list.name + " when the value lay beyond it.";
        route.usedPort = addPort(layout, used);
    }
}

}  // namespace bridge
