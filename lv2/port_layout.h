// What a module's pins become in its LV2 plug-in, applied through the pin table and the roles
// the module declares for its pins (frame/module_traits.h); the same code writes the
// descriptions and drives the plug-ins, so the two cannot drift:
//
// - An output is an audio output port.
// - A main input or a side chain is an optional audio input port only (a module has one main
//   input at most; every other signal is a side chain, so that hosts do not feed a track's
//   signal into it). A signal input always streams (a track's silence is still part of the
//   stream): the module keeps the timing it has with a streaming input in modhost, whatever
//   the samples hold.
// - An audio setting is a control port in panel units (default and range from the pin's texts;
//   without a range text -10..10, widened to hold the default) and an optional side-chain
//   audio port "<symbol>_mod". The module sees the control's value / 10 plus the audio samples.
//   A time a mode list counts in seconds, milliseconds or samples (big_delay's Delay_Time)
//   is on a logarithmic scale; a delay time that declares its reach runs to the longest the
//   module reaches in any unit at any rate, and the bridge holds it to what the module
//   reaches in the current unit at the host's rate (reach_ports.h).
// - A list setting is an integer control port with one scale point per entry (labels trimmed
//   of blanks and tab runs), ranging from its lowest to its highest list value.
// - A pin of role None (links, parameters the host keeps) is no port.
// A pin with no role, or a role its kind cannot take, is refused.
//
// Port symbols come from pin names: lower case, every run of characters other than letters
// and digits becomes one "_", leading and trailing "_" dropped, a leading digit gets a "_"
// in front. Ports are numbered in pin order, a setting's control port before its "_mod".
//
// A module with a keyboard pitch is also an instrument: after the pins' ports come a MIDI
// input and the keyboard's controls (instrument_ports.h). An effect whose output holds only
// its echoes gets a dry level (insert_ports.h); last come the outputs showing the delay times
// the module takes (reach_ports.h). What hosts show of the ports (units, groups, switches) is
// added by port_hints.h.
#ifndef LV2_PORT_LAYOUT_H
#define LV2_PORT_LAYOUT_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/external_inputs.h"
#include "host/instance.h"

namespace bridge {

enum class PortType { AudioIn, AudioOut, Control, ControlOut, MidiIn };

// The unit a control shows: the pin's, or the keyboard's semitones.
enum class Unit { None, Volt, Hertz, Second, TensOfPercent, Ratio, Semitone };

struct Port {
    uint32_t index = 0;
    PortType type = PortType::AudioIn;
    int pin = 0;
    std::string symbol;
    std::string name;
    bool sideChain = false;    // audio inputs; every audio input is optional
    bool enumeration = false;  // integer control with scale points
    double defaultValue = 0.0;
    double minimum = 0.0;  // the bridge holds the control's value to minimum..maximum
    double maximum = 0.0;
    // A logarithmic scale from this value (above 0) to maximum: the lower end the description
    // states, since a host's logarithmic slider cannot start at 0. Values down to minimum
    // still count.
    std::optional<double> logarithmicFrom;
    // A list's entries; on a level (TensOfPercent), its whole tens of percent as labels.
    std::vector<host::ListEntry> scalePoints;
    bool toggled = false;   // an OFF/ON list: a switch
    bool enables = false;   // lv2:enabled: a host's bypass switch turns it off
    bool notOnGUI = false;  // makes sense only wired
    Unit unit = Unit::None;
    int group = -1;         // index into Layout::groups
    std::string comment;    // what hosts show as the port's help, or ""
};

struct Group {
    std::string symbol;
    std::string label;
};

// The keyboard of an instrument: the setting a note transposes and the ports it adds (-1:
// none, when the plug-in is no instrument).
struct Instrument {
    int pitchRoute = -1;  // index into Layout::inputs
    int modeRoute = -1;   // the "Pitch Mode" list, or -1 ("Oct")
    int midiPort = -1;
    int gatePort = -1;
    int bendRangePort = -1;
    int channelPort = -1;
    bool present() const { return midiPort >= 0; }
};

// What makes an effect whose output holds only its echoes usable as an insert
// (insert_ports.h): its main input added beside those outputs at the Dry Level control (-1:
// none, when no output is declared wet-only).
struct Insert {
    int dryPort = -1;          // the Dry Level control
    int mainInput = -1;        // the main input's audio port
    std::vector<int> wet;      // the output ports the dry signal is added to
    bool present() const { return dryPort >= 0; }
};

// How one module input is fed from the ports.
struct Route {
    int pin = 0;
    host::ExternalInputs::Kind kind = host::ExternalInputs::Kind::Stream;
    int control = -1;  // the control port's index, or -1
    int audio = -1;    // the audio port's index, or -1
    // Its status change allocates or frees memory (big_delay's Active), so a host's worker
    // thread carries it out, not run().
    bool throughWorker = false;
    // A delay time's reach (host/delay_reach.h), the route of the list choosing its unit and
    // the output port showing the value the module takes (reach_ports.h); -1 for none.
    std::optional<host::DelayReachDeclaration> delayReach;
    int unitRoute = -1;
    int usedPort = -1;
};

struct Layout {
    std::vector<Port> ports;
    std::vector<Route> inputs;                 // pin order
    std::vector<std::pair<int, int>> outputs;  // (pin, port index)
    bool hasMainInput = false;
    std::vector<Group> groups;
    Instrument instrument;
    Insert insert;
};

// A deliverable is a plug-in when it has an output port (the table link has none).
bool isPlugin(const std::vector<host::PinInfo>& pins);
// Throws host::Error for a pin without a fitting role and when two ports would share a symbol.
Layout layoutOf(const std::vector<host::PinInfo>& pins);
// Appends a port, numbered next; returns its index.
int addPort(Layout& layout, Port port);
std::string symbolFor(const std::string& pinName);
// A list entry's text as a scale point label.
std::string labelOf(const std::string& entryText);

}  // namespace bridge

#endif
