// The Turtle descriptions of the bundle: one file per plug-in and the manifest, written from
// each module's identity and pin table (through the port rule of port_layout.h).
//
// - URI: the project's URI and the deliverable's name ("urn:zr-modules:vol_add").
// - doap:name: the name a musician reads ("ZR Big Delay", from the deliverable's plug-in file,
//   plugin_file.h), else the module's first identity string; rdfs:comment: its about text.
// - A port's rdfs:comment: its pin's description; a modulation input says first what it adds.
// - lv2:minorVersion / lv2:microVersion: the "Ver:MAJOR.MINOR" of the about text.
// - Class: an instrument (instrument_ports.h); else the class the module declares.
// - An instrument requires urid:map (its MIDI events are known by URID).
// - lv2:hardRTCapable unless an input's status change has to go to the host's worker.
#ifndef LV2_DESCRIPTION_H
#define LV2_DESCRIPTION_H

#include <string>
#include <utility>
#include <vector>

#include "host/instance.h"
#include "host/library.h"
#include "lv2/port_layout.h"

namespace bridge {

inline constexpr const char* kProjectUri = "urn:zr-modules";
inline constexpr const char* kBridgeBinary = "zr_lv2_bridge.so";

std::string pluginUri(const std::string& deliverable);
// A port group's URI: the plug-in's, with the group's symbol as fragment.
std::string groupUri(const std::string& deliverable, const Group& group);

struct Version {
    int minor = 0;
    int micro = 0;
};
// Throws host::Error when the about text names no "Ver:MAJOR.MINOR".
Version versionOf(const std::string& about);
// The plug-in's class from the module's: an oscillator with a keyboard is an instrument.
std::string pluginClassOf(const host::ModuleTraits& traits, const Layout& layout);

struct PluginDescription {
    std::string deliverable;
    std::string name;  // what hosts list; "" for the identity's
    host::ModuleIdentity identity;
    host::ModuleTraits traits;
    std::vector<host::PinInfo> pins;
    Layout layout;  // with throughWorker set on the inputs that need the worker
};

// A preset of one plug-in: control values by port symbol.
struct PresetDescription {
    std::string uri;
    std::string deliverable;
    std::string label;
    std::string comment;  // what it sounds like, or ""
    std::vector<std::pair<std::string, double>> values;
};
// The file of the bundle that holds a plug-in's presets: NAME-presets.ttl. The manifest names
// it among the plug-in's own files, so that a host that reads the plug-in has its presets'
// values too (jalv's "preset" command applies one only then).
std::string presetsFileOf(const std::string& deliverable);

bool needsWorker(const Layout& layout);
std::string pluginTurtle(const PluginDescription& plugin);
// The manifest names every plug-in and every preset (with the plug-in it applies to), so
// that hosts list the presets without reading their values.
std::string manifestTurtle(const std::vector<PluginDescription>& plugins,
                           const std::vector<PresetDescription>& presets);
// The presets of one plug-in, as its presets file holds them.
std::string presetsTurtle(const std::vector<PresetDescription>& presets);
// A text as a Turtle string literal, quotes included.
std::string turtleString(const std::string& text);
// A number as a Turtle decimal or double literal.
std::string turtleNumber(double v);

}  // namespace bridge

#endif
