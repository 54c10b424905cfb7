/*
 * Writes a module's identity and pins as the XML description of a version-3 module, and reads such
 * a description back into PinInfo records. The writer builds the text by hand, while the reader
 * walks a Boost property tree. Both keep the same convention: a PinInfo holds an audio default in
 * panel units and the XML holds it in sample values, a tenth of that, so an attribute changed on
 * one side has to be changed on the other. The help address and the pin notes are written but not
 * read back.
 */
#include "host/sem_xml.h"

#include <sstream>

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include "host/error.h"
#include "host/pin_text.h"

namespace host {

// Looks at each character of the input once, so the '&' of an entity it has just written is not
// escaped again. Other bytes pass unchanged, which means that the text has to be UTF-8 already, as
// the XML header declares.
std::string markupText(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += c;
        }
    }
    return out;
}

namespace {

// The leading space separates the attribute from what stands before it, so calls can simply follow
// one another after the tag's name.
void attribute(std::string& out, const char* name, const std::string& value) {
    out += std::string(" ") + name + "=\"" + markupText(value) + "\"";
}

}  // namespace

std::string writeSemXml(const ModuleIdentity& identity, const std::vector<PinInfo>& pins, const std::string& helpUrl) {
    std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<PluginList>\n  <Plugin";
    attribute(out, "id", identity.id2);
    attribute(out, "name", identity.id1);
    attribute(out, "category", kSemCategory);
    // Version 3 has no about text: the page holds it.
    if (!helpUrl.empty()) attribute(out, "helpUrl", helpUrl);
    out += ">\n    <Audio>\n";
    for (const PinInfo& pin : pins) {
        out += "      <Pin";
        attribute(out, "id", std::to_string(pin.index));
        attribute(out, "name", pin.name);
        // An input gets no direction attribute; the reader takes a missing one as "in".
        if (pin.direction == SE_DIR_OUT) attribute(out, "direction", "out");
        if (pin.isAudio()) {
            attribute(out, "datatype", "float");
            attribute(out, "rate", "audio");
        } else if (pin.isList()) {
            attribute(out, "datatype", "enum");
        } else if (pin.isLink()) {
            attribute(out, "datatype", "int64");
        } else {
            // Throwing here keeps a description that readSemXml would refuse from being written at
            // all.
            throw Error("pin '" + pin.name + "' has a data type (" + std::to_string(pin.datatype) +
                        ") the description cannot carry");
        }
        // Inputs only: the host warns of a default on an output.
        // An empty default reads as 0, as no default does.
        if (pin.isInput() && pin.defaultText && !pin.defaultText->empty()) {
            if (pin.isAudio()) {
                // Moved by a decimal place, so that the host shows the version-2 text again.
                const std::optional<std::string> sample = shiftDecimal(*pin.defaultText, -1);
                // shiftDecimal takes plain decimals only, so a default such as "1e3" stops the
                // writing instead of being rounded.
                if (!sample) throw Error("pin '" + pin.name + "': default '" + *pin.defaultText + "' is no decimal number");
                attribute(out, "default", *sample);
            } else {
                // A list or link default is no panel value and goes out without being scaled.
                attribute(out, "default", *pin.defaultText);
            }
        }
        // One attribute serves two kinds: the entries of a list pin and the range of an audio pin.
        // The reader tells them apart by the data type.
        if (pin.listText) attribute(out, "metadata", *pin.listText);
        if ((pin.flags & SE_PIN_FLAG_512) != 0) attribute(out, "linearInput", "true");
        // A parameter is an input with this mark, so it has no direction attribute and may have a
        // default.
        if (pin.direction == SE_DIR_PARAMETER) attribute(out, "isMinimised", "true");
        // What the pin does, for a musician: the text the guide and the LV2 comments show.
        if (!pin.description.empty()) attribute(out, "notes", pin.description);
        out += "/>\n";
    }
    out += "    </Audio>\n  </Plugin>\n</PluginList>\n";
    return out;
}

SemDescription readSemXml(const std::string& text, const std::string& where) {
    namespace pt = boost::property_tree;
    pt::ptree tree;
    try {
        std::istringstream in(text);
        pt::read_xml(in, tree);
    } catch (const pt::xml_parser_error& e) {
        // The parser's own message lacks the source, so `where` is put in front and the error
        // becomes the host's own type.
        throw Error(where + ": the module description is no XML: " + e.message() + " (line " +
                    std::to_string(e.line()) + ")");
    }
    // <PluginList><Plugin>, or a bare <Plugin> root.
    const pt::ptree* plugin = nullptr;
    // get_ptr gives null for a child that is absent. The pointer leads into `tree`, which
    // therefore has to outlive every use of `plugin`.
    if (auto list = tree.get_child_optional("PluginList")) plugin = list->get_child_optional("Plugin").get_ptr();
    if (plugin == nullptr) plugin = tree.get_child_optional("Plugin").get_ptr();
    if (plugin == nullptr) throw Error(where + ": the module description has no <Plugin>");

    SemDescription d;
    // Boost keeps the attributes of an element in a child named "<xmlattr>", hence these paths.
    d.id = plugin->get<std::string>("<xmlattr>.id", "");
    d.name = plugin->get<std::string>("<xmlattr>.name", d.id);
    d.category = plugin->get<std::string>("<xmlattr>.category", "");
    if (d.id.empty()) throw Error(where + ": the module description's <Plugin> has no id");
    const auto audio = plugin->get_child_optional("Audio");
    // A module without an Audio element is valid and has no pins.
    if (!audio) return d;
    int nextId = 0;
    for (const auto& child : *audio) {
        // Anything else below Audio is passed over, including the nodes Boost makes for attributes
        // and comments.
        if (child.first != "Pin") continue;
        const boost::property_tree::ptree& node = child.second;
        auto attr = [&node](const char* name) { return node.get_optional<std::string>(std::string("<xmlattr>.") + name); };
        // Only the exact text "true" counts; "1" or "True" reads as false.
        auto flag = [&attr](const char* name) { return attr(name).value_or("") == "true"; };
        PinInfo pin;
        pin.name = attr("name").value_or("");
        const std::string pinWhere = where + ": pin '" + pin.name + "'";
        // A pin without an id takes the number after the previous pin's, which is its position, so
        // it passes the order check below.
        int id = nextId;
        if (auto text = attr("id")) {
            const std::optional<double> v = parseNumber(*text);
            if (!v || *v != static_cast<double>(static_cast<int>(*v))) throw Error(pinWhere + ": id '" + *text + "' is no integer");
            id = static_cast<int>(*v);
        }
        // Our hosts number pins by position: the ids must be 0, 1, 2... as the pins come.
        if (id != static_cast<int>(d.pins.size())) throw Error(pinWhere + ": id " + std::to_string(id) + " out of order");
        nextId = id + 1;
        pin.index = id;
        const bool out = attr("direction").value_or("in") == "out";
        // "out" wins: isMinimised makes a parameter only of a pin that is not an output.
        pin.direction = out ? SE_DIR_OUT : flag("isMinimised") ? SE_DIR_PARAMETER : SE_DIR_IN;
        const std::string datatype = attr("datatype").value_or("");
        // Audio has two spellings, "audio" alone or "float" with the rate "audio"; a float at
        // another rate ends in the error below.
        if ((datatype == "float" && attr("rate").value_or("") == "audio") || datatype == "audio") {
            pin.datatype = SE_DT_FSAMPLE;
        } else if (datatype == "enum") {
            pin.datatype = SE_DT_LIST;
        } else if (datatype == "int64") {
            pin.datatype = SE_DT_LINK;
        } else {
            throw Error(pinWhere + ": data type '" + datatype + "' is none our hosts carry");
        }
        if (auto text = attr("default")) {
            if (pin.isAudio()) {
                // The exact way comes first: "0.44" gives "4.4". Only a text that shiftDecimal
                // refuses goes through a double: "1e3" is read as 1000 and becomes "10000".
                std::optional<std::string> panel = shiftDecimal(*text, 1);
                if (!panel) {
                    const std::optional<double> sample = parseNumber(*text);
                    if (!sample) throw Error(pinWhere + ": default '" + *text + "' is no number");
                    panel = numberText(*sample * 10.0);
                }
                pin.defaultText = *panel;
            } else {
                pin.defaultText = *text;
            }
        }
        if (auto text = attr("metadata")) pin.listText = *text;
        if (flag("linearInput")) pin.flags |= SE_PIN_FLAG_512;
        // Needs the data type set above, since isList and isAudio read it. A bad list value throws
        // from parseListText, while an audio text that is not four numbers just leaves the pin
        // without a range.
        if (pin.isList() && pin.listText) pin.entries = parseListText(*pin.listText);
        if (pin.isAudio() && pin.listText) pin.range = parseRangeText(*pin.listText);
        d.pins.push_back(std::move(pin));
    }
    return d;
}

}  // namespace host
