#include "lv2/description.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cctype>
#include <sstream>

#include "host/error.h"

namespace bridge {

namespace {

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
    "@prefix work:  <http://lv2plug.in/ns/ext/worker#> .\n";

bool anyPinNamed(const std::vector<host::PinInfo>& pins, const char* part, bool inputsOnly) {
    return std::any_of(pins.begin(), pins.end(), [&](const host::PinInfo& p) {
        return (!inputsOnly || p.direction == SE_DIR_IN) && p.name.find(part) != std::string::npos;
    });
}

}  // namespace

std::string pluginUri(const std::string& deliverable) { return std::string(kProjectUri) + ":" + deliverable; }

Version versionOf(const std::string& about) {
    // "Ver:MAJOR.MINOR", digits on both sides of the point.
    const size_t at = about.find("Ver:");
    auto digits = [&](size_t from) {
        size_t end = from;
        while (end < about.size() && std::isdigit(static_cast<unsigned char>(about[end])) != 0) ++end;
        return end;
    };
    if (at != std::string::npos) {
        size_t major = at + 4;
        while (major < about.size() && about[major] == ' ') ++major;
        const size_t point = digits(major);
        const size_t end = point < about.size() && about[point] == '.' ? digits(point + 1) : point;
        if (point > major && end > point + 1)
            return Version{std::stoi(about.substr(major, point - major)), std::stoi(about.substr(point + 1, end - point - 1))};
    }
    throw host::Error("the about text names no version (Ver:MAJOR.MINOR)");
}

std::string pluginClassOf(const std::vector<host::PinInfo>& pins, const Layout& layout) {
    if (!layout.hasMainInput) return anyPinNamed(pins, "Pitch", true) ? "lv2:OscillatorPlugin" : "lv2:GeneratorPlugin";
    if (anyPinNamed(pins, "Delay", false)) return "lv2:DelayPlugin";
    if (anyPinNamed(pins, "Level", true)) return "lv2:AmplifierPlugin";
    return "lv2:Plugin";
}

bool needsWorker(const Layout& layout) {
    return std::any_of(layout.inputs.begin(), layout.inputs.end(), [](const Route& r) { return r.throughWorker; });
}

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
    if (s.find_first_of(".eE") == std::string::npos) s += ".0";
    return s;
}

std::string pluginTurtle(const PluginDescription& plugin) {
    const Layout& layout = plugin.layout;
    const Version version = versionOf(plugin.identity.about);
    std::ostringstream t;
    t << kPrefixes << "\n";
    t << "<" << pluginUri(plugin.deliverable) << ">\n";
    t << "    a lv2:Plugin , " << pluginClassOf(plugin.pins, layout) << " ;\n";
    t << "    doap:name " << turtleString(plugin.identity.id1) << " ;\n";
    t << "    rdfs:comment " << turtleString(plugin.identity.about) << " ;\n";
    t << "    lv2:project <" << kProjectUri << "> ;\n";
    t << "    lv2:minorVersion " << version.minor << " ;\n";
    t << "    lv2:microVersion " << version.micro << " ;\n";
    t << "    lv2:optionalFeature ";
    if (!needsWorker(layout)) t << "lv2:hardRTCapable , ";
    t << "opts:options , urid:map";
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
        }
        t << "        lv2:index " << p.index << " ;\n";
        t << "        lv2:symbol " << turtleString(p.symbol) << " ;\n";
        t << "        lv2:name " << turtleString(p.name);
        if (p.type == PortType::AudioIn) {
            t << " ;\n        lv2:portProperty lv2:connectionOptional";
            if (p.sideChain) t << " , lv2:isSideChain";
        }
        if (p.type == PortType::Control && p.enumeration) {
            t << " ;\n        lv2:portProperty lv2:integer , lv2:enumeration";
            t << " ;\n        lv2:default " << static_cast<long>(p.defaultValue);
            t << " ;\n        lv2:minimum " << static_cast<long>(p.minimum);
            t << " ;\n        lv2:maximum " << static_cast<long>(p.maximum);
            for (size_t e = 0; e < p.scalePoints.size(); ++e)
                t << (e == 0 ? " ;\n        lv2:scalePoint " : " ,\n            ") << "[ rdfs:label "
                  << turtleString(p.scalePoints[e].text) << " ; rdf:value " << p.scalePoints[e].value << " ]";
        } else if (p.type == PortType::Control) {
            if (p.logarithmicFrom) t << " ;\n        lv2:portProperty pprops:logarithmic";
            t << " ;\n        lv2:default " << turtleNumber(p.defaultValue);
            t << " ;\n        lv2:minimum " << turtleNumber(p.logarithmicFrom.value_or(p.minimum));
            t << " ;\n        lv2:maximum " << turtleNumber(p.maximum);
        }
        t << "\n    ]";
    }
    t << " .\n";
    return t.str();
}

std::string manifestTurtle(const std::vector<PluginDescription>& plugins) {
    std::ostringstream t;
    t << kPrefixes << "\n";
    // The maintainer belongs to the project, which every plug-in names with lv2:project.
    t << "<" << kProjectUri << ">\n"
      << "    a doap:Project ;\n"
      << "    doap:name \"ZR modules\" ;\n"
      << "    doap:maintainer [ a foaf:Person ; foaf:name \"ZR\" ] .\n";
    for (const PluginDescription& p : plugins)
        t << "\n<" << pluginUri(p.deliverable) << ">\n"
          << "    a lv2:Plugin ;\n"
          << "    lv2:binary <" << kBridgeBinary << "> ;\n"
          << "    rdfs:seeAlso <" << p.deliverable << ".ttl> .\n";
    return t.str();
}

}  // namespace bridge
