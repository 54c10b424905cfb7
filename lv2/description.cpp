/*
 * Builds the Turtle text through which LV2 hosts find the bundle's plug-ins and learn their ports,
 * as strings that the caller saves. One document describes a plug-in in full, the manifest points
 * at these documents, and a third kind holds presets. They refer to one another by URI, file name
 * and port symbol, so the URIs and file names come from shared helpers and must stay the same in
 * each document. The version and class are worked out from the module's about text, traits and
 * layout, and a host::Error stops the writing when either cannot be had.
 */
#include "lv2/description.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "host/error.h"

namespace bridge {

namespace {

// Stands at the head of each document written here. A Turtle parser rejects a prefixed name whose
// prefix is undeclared, so a new prefix used further down, or returned by unitUri or
// pluginClassOf, has to be added here too.
const char* kPrefixes =
    "@prefix doap:  <http://usefulinc.com/ns/doap#> .\n"
    "@prefix foaf:  <http://xmlns.com/foaf/0.1/> .\n"
    "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
    "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix bufsz: <http://lv2plug.in/ns/ext/buf-size#> .\n"
    "@prefix opts:  <http://lv2plug.in/ns/ext/options#> .\n"
    "@prefix pprops: <http://lv2plug.in/ns/ext/port-props#> .\n"
    "@prefix urid:  <http://lv2plug.in/ns/ext/urid#> .\n"
    "@prefix work:  <http://lv2plug.in/ns/ext/worker#> .\n"
    "@prefix atom:  <http://lv2plug.in/ns/ext/atom#> .\n"
    "@prefix midi:  <http://lv2plug.in/ns/ext/midi#> .\n"
    "@prefix pg:    <http://lv2plug.in/ns/ext/port-groups#> .\n"
    "@prefix pprops: <http://lv2plug.in/ns/ext/port-props#> .\n"
    "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
    "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n";

// The panel's volts and the tens of percent of a level ("Level: 10=100%") are no units of
// LV2's own: ours, defined in each description that uses them.
const char* const kVoltUri = "urn:zr-modules:units#volt";
const char* const kTensOfPercentUri = "urn:zr-modules:units#tens_of_percent";

// Returns a complete Turtle term to print as it is: a full URI in angle brackets for the two units
// of our own, a prefixed name for LV2's.
std::string unitUri(Unit unit) {
    switch (unit) {
    case Unit::Volt: return std::string("<") + kVoltUri + ">";
    case Unit::TensOfPercent: return std::string("<") + kTensOfPercentUri + ">";
    case Unit::Hertz: return "units:hz";
    case Unit::Second: return "units:s";
    case Unit::Ratio: return "units:coef";
    case Unit::Semitone: return "units:semitone12TET";
    // The caller writes no units:unit for None, so the empty string never reaches a document. With
    // no default case, a compiler can warn when a new unit is left out of the switch.
    case Unit::None: break;
    }
    return "";
}

// Gives the definitions to append after a plug-in's description, or "" when no port uses a unit of
// our own. The conversion factor of 10 turns a control's 7.3 into 73 percent.
std::string unitDefinitions(const Layout& layout) {
    auto uses = [&](Unit u) {
        return std::any_of(layout.ports.begin(), layout.ports.end(), [u](const Port& p) { return p.unit == u; });
    };
    std::string t;
    if (uses(Unit::Volt))
        t += std::string("\n<") + kVoltUri + ">\n    a units:Unit ;\n    rdfs:label \"volt\" ;\n"
             "    units:symbol \"V\" ;\n    units:render \"%.3f V\" .\n";
    // 10 is 100 %. Hosts print a value through the render alone, which cannot scale it: the
    // whole tens of percent are scale points ("70 %"), a value between them reads "7.30 of
    // 10"; a host that converts units shows it in percent.
    if (uses(Unit::TensOfPercent))
        t += std::string("\n<") + kTensOfPercentUri + ">\n    a units:Unit ;\n    rdfs:label \"tenths of full scale\" ;\n"
             "    units:symbol \"/10\" ;\n    units:render \"%.2f of 10\" ;\n"
             "    units:conversion [ units:to units:pc ; units:factor 10 ] .\n";
    return t;
}

// A port's comment: its pin's description (frame/module_traits.h), which a setting's
// modulation input prefixes with what its samples do; "" for the keyboard's ports.
std::string portComment(const PluginDescription& plugin, const Port& port) {
    // The sign is tested first because the cast to size_t would turn a pin of -1 into a huge
    // index.
    if (port.pin < 0 || static_cast<size_t>(port.pin) >= plugin.pins.size()) return "";
    const host::PinInfo& pin = plugin.pins[static_cast<size_t>(port.pin)];
    // An undescribed pin gets no comment at all, not even the sentence about modulation.
    if (pin.description.empty()) return "";
    if (port.type == PortType::AudioIn && pin.role == frame::PinRole::Setting)
        return "Modulates " + pin.name + ": its samples add to the control's value (a sample of 1.0 adds 10). " +
               pin.description;
    return pin.description;
}

}  // namespace

// The manifest points at this name for a plug-in and for each of its presets, so the text of
// presetsTurtle has to be saved under it.
std::string presetsFileOf(const std::string& deliverable) { return deliverable + "-presets.ttl"; }

// A group's URI is its plug-in's URI with the group's symbol as fragment. Equal symbols in two
// plug-ins therefore stay apart, while within one plug-in each group needs its own symbol.
std::string groupUri(const std::string& deliverable, const Group& group) {
    return pluginUri(deliverable) + "#" + group.symbol;
}

// Hosts know an LV2 plug-in by this URI and keep it in saved sessions, so a changed deliverable
// name makes a different plug-in to them.
std::string pluginUri(const std::string& deliverable) { return std::string(kProjectUri) + ":" + deliverable; }

// Reads the first "Ver:" only, with spaces allowed after it. In "Ver: 1.12 beta" the digits before
// the point give 1, those after it 12, and the rest is ignored.
Version versionOf(const std::string& about) {
    // "Ver:MAJOR.MINOR", digits on both sides of the point.
    const size_t at = about.find("Ver:");
    auto digits = [&](size_t from) {
        // The cast matters for text beyond ASCII: isdigit is undefined for the negative values a
        // signed char would give.
        size_t end = from;
        while (end < about.size() && std::isdigit(static_cast<unsigned char>(about[end])) != 0) ++end;
        return end;
    };
    if (at != std::string::npos) {
        size_t major = at + 4;
        while (major < about.size() && about[major] == ' ') ++major;
        const size_t point = digits(major);
        // Without a point, end stays equal to point and the test below fails. "Ver:3" is thus
        // refused, and so is "Ver:3.", where end is just point + 1.
        const size_t end = point < about.size() && about[point] == '.' ? digits(point + 1) : point;
        if (point > major && end > point + 1)
            return Version{std::stoi(about.substr(major, point - major)), std::stoi(about.substr(point + 1, end - point - 1))};
    }
    throw host::Error("the about text names no version (Ver:MAJOR.MINOR)");
}

// The layout goes before the declared class: a module with an instrument part is listed as an
// instrument whatever its traits say, even when they declare nothing.
std::string pluginClassOf(const host::ModuleTraits& traits, const Layout& layout) {
    if (layout.instrument.present()) return "lv2:InstrumentPlugin";
    switch (traits.moduleClass) {
    case frame::ModuleClass::Oscillator: return "lv2:OscillatorPlugin";
    case frame::ModuleClass::Delay: return "lv2:DelayPlugin";
    case frame::ModuleClass::Amplifier: return "lv2:AmplifierPlugin";
    case frame::ModuleClass::Utility: return "lv2:Plugin";
    case frame::ModuleClass::Undeclared: break;
    }
    // Reached by an undeclared class, so a module that is no instrument must declare one before it
    // can be described.
    throw host::Error("the module declares no class");
}

// One input routed through the worker is enough. The answer decides whether the plug-in claims to
// be hard real-time capable or offers the worker interface instead.
bool needsWorker(const Layout& layout) {
    return std::any_of(layout.inputs.begin(), layout.inputs.end(), [](const Route& r) { return r.throughWorker; });
}

// Returns the text with its quotes, ready to print. The characters that would end or break a short
// Turtle string are escaped; other bytes, those of UTF-8 included, pass unchanged.
std::string turtleString(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: out += c;
        }
    }
    return out + "\"";
}

std::string turtleNumber(double v) {
    char text[64];
    // Pin texts are short decimals: 15 significant digits give them back as written.
    std::snprintf(text, sizeof text, "%.15g", v);
    std::string s = text;
    // Turtle reads bare digits as an integer, so a whole value gets a fraction: 10 prints as "10"
    // and becomes "10.0". A text with a point or an exponent already counts as a non-integer.
    if (s.find_first_of(".eE") == std::string::npos) s += ".0";
    return s;
}

// The version and class helpers may throw, and then no text is returned. The ports come in layout
// order, followed by the groups and units they refer to.
std::string pluginTurtle(const PluginDescription& plugin) {
    const Layout& layout = plugin.layout;
    const Version version = versionOf(plugin.identity.about);
    std::ostringstream t;
    t << kPrefixes << "\n";
    t << "<" << pluginUri(plugin.deliverable) << ">\n";
    const std::string pluginClass = pluginClassOf(plugin.traits, layout);
    // The base class is always named, so a utility, whose class is the base itself, adds nothing.
    t << "    a lv2:Plugin" << (pluginClass == "lv2:Plugin" ? "" : " , " + pluginClass) << " ;\n";
    t << "    doap:name " << turtleString(plugin.name.empty() ? plugin.identity.id1 : plugin.name) << " ;\n";
    t << "    rdfs:comment " << turtleString(plugin.identity.about) << " ;\n";
    t << "    lv2:project <" << kProjectUri << "> ;\n";
    t << "    lv2:minorVersion " << version.minor << " ;\n";
    t << "    lv2:microVersion " << version.micro << " ;\n";
    // An instrument reads MIDI events by their URIDs: without a map it still plays, undriven.
    const bool instrument = layout.instrument.present();
    if (instrument) t << "    lv2:requiredFeature urid:map ;\n";
    // The opts:options entry is always there, which fixes the commas: an entry before it brings a
    // trailing comma, an entry after it a leading one.
    t << "    lv2:optionalFeature ";
    if (!needsWorker(layout)) t << "lv2:hardRTCapable , ";
    t << "opts:options";
    if (!instrument) t << " , urid:map";
    // Ends the feature list itself and opens the extensionData statement; the next line closes
    // whichever statement is then open.
    if (needsWorker(layout)) t << " , work:schedule ;\n    lv2:extensionData work:interface";
    t << " ;\n";
    t << "    opts:supportedOption bufsz:nominalBlockLength , bufsz:maxBlockLength ;\n";
    t << "    lv2:port";
    for (size_t k = 0; k < layout.ports.size(); ++k) {
        const Port& p = layout.ports[k];
        t << (k == 0 ? " [\n" : " , [\n");
        switch (p.type) {
        case PortType::AudioIn: t << "        a lv2:InputPort , lv2:AudioPort ;\n"; break;
        case PortType::AudioOut: t << "        a lv2:OutputPort , lv2:AudioPort ;\n"; break;
        case PortType::Control: t << "        a lv2:InputPort , lv2:ControlPort ;\n"; break;
        case PortType::ControlOut: t << "        a lv2:OutputPort , lv2:ControlPort ;\n"; break;
        case PortType::MidiIn:
            t << "        a lv2:InputPort , atom:AtomPort ;\n"
              << "        atom:bufferType atom:Sequence ;\n"
              << "        atom:supports midi:MidiEvent ;\n";
            break;
        }
        t << "        lv2:index " << p.index << " ;\n";
        t << "        lv2:symbol " << turtleString(p.symbol) << " ;\n";
        // Left without a semicolon, since what follows is optional: each later statement begins
        // with its own " ;", and the port can be closed after any of them.
        t << "        lv2:name " << turtleString(p.name);
        // The pin's description, then what the port says of its own (a delay time's reach); the
        // output showing a delay time has its own alone.
        std::string comment = p.type == PortType::ControlOut ? "" : portComment(plugin, p);
        if (!p.comment.empty()) comment += (comment.empty() ? "" : " ") + p.comment;
        if (!comment.empty()) t << " ;\n        rdfs:comment " << turtleString(comment);
        // Collected first so that the predicate is written once, before the first property, and
        // not at all when there is none.
        std::vector<std::string> properties;
        // The bridge copes with any of these left unconnected (the shown delay is only shown).
        if (p.type == PortType::AudioIn || p.type == PortType::MidiIn || p.type == PortType::ControlOut)
            properties.push_back("lv2:connectionOptional");
        if (p.sideChain) properties.push_back("lv2:isSideChain");
        if (p.enumeration) {
            properties.push_back("lv2:integer");
            properties.push_back(p.toggled ? "lv2:toggled" : "lv2:enumeration");
        }
        if (p.notOnGUI) properties.push_back("pprops:notOnGUI");
        // This k counts properties and hides the port loop's k, so the port is to be reached
        // through p here.
        for (size_t k = 0; k < properties.size(); ++k)
            t << (k == 0 ? " ;\n        lv2:portProperty " : " , ") << properties[k];
        if (p.enables) t << " ;\n        lv2:designation lv2:enabled";
        // Enumerated controls are marked lv2:integer, so default and bounds are printed as
        // integers. The cast drops any fraction, so the layout has to give whole numbers.
        if (p.type == PortType::Control && p.enumeration) {
            t << " ;\n        lv2:default " << static_cast<long>(p.defaultValue);
            t << " ;\n        lv2:minimum " << static_cast<long>(p.minimum);
            t << " ;\n        lv2:maximum " << static_cast<long>(p.maximum);
            for (size_t e = 0; e < p.scalePoints.size(); ++e)
                t << (e == 0 ? " ;\n        lv2:scalePoint " : " ,\n            ") << "[ rdfs:label "
                  << turtleString(p.scalePoints[e].text) << " ; rdf:value " << p.scalePoints[e].value << " ]";
        } else if (p.type == PortType::Control || p.type == PortType::ControlOut) {
            if (p.logarithmicFrom) t << " ;\n        lv2:portProperty pprops:logarithmic";
            if (p.type == PortType::Control) t << " ;\n        lv2:default " << turtleNumber(p.defaultValue);
            // A logarithmic scale cannot start at 0, so its own starting value replaces the
            // minimum: with a minimum of 0 and logarithmicFrom at 0.01, the port states 0.01.
            t << " ;\n        lv2:minimum " << turtleNumber(p.logarithmicFrom.value_or(p.minimum));
            t << " ;\n        lv2:maximum " << turtleNumber(p.maximum);
            if (p.unit != Unit::None) t << " ;\n        units:unit " << unitUri(p.unit);
            for (size_t e = 0; e < p.scalePoints.size(); ++e)
                t << (e == 0 ? " ;\n        lv2:scalePoint " : " ,\n            ") << "[ rdfs:label "
                  << turtleString(p.scalePoints[e].text) << " ; rdf:value " << turtleNumber(p.scalePoints[e].value) << " ]";
        }
        // A negative index means the port is in no group.
        if (p.group >= 0)
            t << " ;\n        pg:group <" << groupUri(plugin.deliverable, layout.groups[static_cast<size_t>(p.group)]) << ">";
        t << "\n    ]";
    }
    t << " .\n";
    for (const Group& g : layout.groups)
        t << "\n<" << groupUri(plugin.deliverable, g) << ">\n"
          << "    a pg:Group ;\n"
          << "    lv2:symbol " << turtleString(g.symbol) << " ;\n"
          << "    rdfs:label " << turtleString(g.label) << " .\n";
    t << unitDefinitions(layout);
    return t.str();
}

// Uses only the URI and deliverable of a preset, so a list without labels and values will do.
// Presets are not matched against the plug-ins, so the caller has to pass lists that belong
// together.
std::string manifestTurtle(const std::vector<PluginDescription>& plugins,
                           const std::vector<PresetDescription>& presets) {
    std::ostringstream t;
    t << kPrefixes << "\n";
    // The maintainer belongs to the project, which every plug-in names with lv2:project.
    t << "<" << kProjectUri << ">\n"
      << "    a doap:Project ;\n"
      << "    doap:name \"ZR modules\" ;\n"
      << "    doap:maintainer [ a foaf:Person ; foaf:name \"ZR\" ] .\n";
    for (const PluginDescription& p : plugins) {
        // The presets file is named only for a plug-in that has presets, so that the manifest does
        // not send a host to a file nobody wrote.
        const bool hasPresets = std::any_of(presets.begin(), presets.end(),
                                            [&](const PresetDescription& s) { return s.deliverable == p.deliverable; });
        t << "\n<" << pluginUri(p.deliverable) << ">\n"
          << "    a lv2:Plugin ;\n"
          << "    lv2:binary <" << kBridgeBinary << "> ;\n"
          << "    rdfs:seeAlso <" << p.deliverable << ".ttl>";
        if (hasPresets) t << " , <" << presetsFileOf(p.deliverable) << ">";
        t << " .\n";
    }
    for (const PresetDescription& p : presets)
        t << "\n<" << p.uri << ">\n"
          << "    a pset:Preset ;\n"
          << "    lv2:appliesTo <" << pluginUri(p.deliverable) << "> ;\n"
          << "    rdfs:seeAlso <" << presetsFileOf(p.deliverable) << "> .\n";
    return t.str();
}

// Each preset names its own plug-in, so one document may hold presets of several.
std::string presetsTurtle(const std::vector<PresetDescription>& presets) {
    std::ostringstream t;
    t << kPrefixes;
    for (const PresetDescription& p : presets) {
        t << "\n<" << p.uri << ">\n"
          << "    a pset:Preset ;\n"
          << "    lv2:appliesTo <" << pluginUri(p.deliverable) << "> ;\n"
          << "    rdfs:label " << turtleString(p.label);
        if (!p.comment.empty()) t << " ;\n    rdfs:comment " << turtleString(p.comment);
        // A value finds its port by symbol alone, so renaming a port's symbol in the layout cuts
        // it off from the presets. A preset without values gets no lv2:port statement.
        for (size_t k = 0; k < p.values.size(); ++k)
            t << (k == 0 ? " ;\n    lv2:port " : " ,\n        ") << "[ lv2:symbol " << turtleString(p.values[k].first)
              << " ; pset:value " << turtleNumber(p.values[k].second) << " ]";
        t << " .\n";
    }
    return t.str();
}

}  // namespace bridge
