/*
 * Builds a module's help page as one HTML string from its identity and pin table: title, about
 * text, then one table row per pin. Text from the module passes through host::markupText, while
 * kindOf's labels are fixed strings and go in directly.
 */
#include "tools/sem_describe/help_page.h"

#include "host/sem_xml.h"

namespace semdescribe {

namespace {

const char* kindOf(const host::PinInfo& pin) {
    if (pin.isAudio()) return pin.direction == SE_DIR_OUT ? "audio output" : "audio input";
    if (pin.isList()) return "list";
    if (pin.isLink()) return pin.direction == SE_DIR_OUT ? "table link output" : "table link input";
    return "";
}

}  // namespace

// main.cpp writes this one result into the description and also uses it as the page's file name,
// so the two agree.
std::string helpPageName(const std::string& deliverable) { return "zr_" + deliverable + ".htm"; }

std::string helpPage(const host::ModuleIdentity& identity, const std::vector<host::PinInfo>& pins) {
    std::string out = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + host::markupText(identity.id1) +
                      "</title></head>\n<body>\n<h1>" + host::markupText(identity.id1) + "</h1>\n<pre>" + host::markupText(identity.about) +
                      "</pre>\n<table border=\"1\" cellpadding=\"4\">\n<tr><th>pin</th><th>kind</th><th>default</th>"
                      "<th>what it does</th></tr>\n";
    for (const host::PinInfo& pin : pins) {
        const std::string name = pin.name.empty() ? "(no name, #" + std::to_string(pin.index) + ")" : pin.name;
        // Only an input that declares a default fills the third cell; other pins leave it empty.
        out += "<tr><td>" + host::markupText(name) + "</td><td>" + kindOf(pin) + "</td><td>" +
               host::markupText(pin.isInput() && pin.defaultText ? *pin.defaultText : "") + "</td><td>" + host::markupText(pin.description) +
               "</td></tr>\n";
    }
    return out + "</table>\n<p>Audio values are shown in volts, ten times the sample value.</p>\n</body></html>\n";
}

}  // namespace semdescribe
