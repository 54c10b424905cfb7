/*
 * Makes a plug-in playable from a keyboard when its layout has a summed input whose pin carries
 * the keyboard-pitch flag; otherwise the layout stays untouched. Four ports that belong to no
 * module pin are then added through addPort, and their indexes, with the routes found, go into
 * layout.instrument. layout.inputs must be filled beforehand, as the search runs over it.
 */
#include "lv2/instrument_ports.h"

#include <string>

namespace bridge {

namespace {

Port control(std::string symbol, std::string name, double defaultValue, double minimum, double maximum) {
    Port p;
    p.type = PortType::Control;
    p.pin = -1;
    p.symbol = std::move(symbol);
    p.name = std::move(name);
    p.defaultValue = defaultValue;
    p.minimum = minimum;
    p.maximum = maximum;
    return p;
}

}  // namespace

void addInstrumentPorts(const std::vector<host::PinInfo>& pins, Layout& layout) {
    Instrument keys;
    for (size_t r = 0; r < layout.inputs.size(); ++r) {
        const Route& route = layout.inputs[r];
        const host::PinInfo& pin = pins[static_cast<size_t>(route.pin)];
        // The negative check keeps the first match: if inputs 2 and 5 both qualify, pitchRoute
        // stays 2.
        if (keys.pitchRoute < 0 && route.kind == host::ExternalInputs::Kind::Sum && pin.has(frame::kKeyboardPitch))
            keys.pitchRoute = static_cast<int>(r);
        if (keys.modeRoute < 0 && route.kind == host::ExternalInputs::Kind::List && pin.has(frame::kKeyboardPitchMode))
            keys.modeRoute = static_cast<int>(r);
    }
    // A mode list alone makes no instrument, while a pitch input without one leaves modeRoute
    // negative.
    if (keys.pitchRoute < 0) return;

    Port midi;
    midi.type = PortType::MidiIn;
    midi.pin = -1;
    midi.symbol = "midi_in";
    midi.name = "MIDI In";
    keys.midiPort = addPort(layout, midi);

    Port gate = control("gate", "Gate", 0, 0, 1);
    gate.enumeration = true;
    gate.scalePoints = {{"OFF", 0}, {"ON", 1}};
    keys.gatePort = addPort(layout, gate);

    Port bend = control("bend_range", "Bend Range", kDefaultBendRange, 0, kMaxBendRange);
    bend.unit = Unit::Semitone;
    keys.bendRangePort = addPort(layout, bend);

    Port channel = control("midi_channel", "MIDI Channel", 0, 0, 16);
    channel.enumeration = true;
    channel.scalePoints.push_back({"Omni", 0});
    // Each value equals its label, 1 to 16, which leaves 0 for Omni.
    for (int c = 1; c <= 16; ++c) channel.scalePoints.push_back({std::to_string(c), c});
    keys.channelPort = addPort(layout, channel);

    layout.instrument = keys;
}

}  // namespace bridge
