/*
 * Prints what a library says about itself, as one indented JSON document or as text for a
 * terminal. The identity and about text are read from the loaded library, while the pins come from
 * an instance made just for the printing, on a host of its own. Both forms walk the same pins and
 * share the helpers that name directions and datatypes, so they agree on those words.
 */
#include "host/library_info.h"

#include <iomanip>
#include <sstream>

#include <nlohmann/json.hpp>

#include "host/host.h"
#include "host/instance.h"

namespace host {

namespace {

// Codes without a case, 2 among them, print as "?", so an unexpected pin still gets its line.
const char* directionName(int d) {
    switch (d) {
    case 0: return "in";
    case 1: return "out";
    case 3: return "parameter";
    default: return "?";
    }
}

const char* datatypeName(int t) {
    switch (t) {
    case 0: return "list";
    case 5: return "audio";
    case 8: return "link";
    default: return "?";
    }
}

// Tabs in list texts are shown as \t so that a line stays one line.
std::string visible(const std::string& s) {
    std::string out;
    for (char c : s) out += c == '\t' ? std::string("\\t") : std::string(1, c);
    return out;
}

// A pin's description under its line, wrapped at about 100 columns.
void printDescription(const std::string& text, std::ostream& out) {
    constexpr size_t kIndent = 6, kWidth = 100;
    // Reading by words turns line breaks and runs of blanks into single spaces; an empty
    // description prints nothing.
    std::istringstream words(text);
    std::string word, line;
    while (words >> word) {
        // The 1 is the space before the word: after 90 characters a word of 3 still fits (6 + 90 +
        // 1 + 3 = 100), one of 4 starts a new line. A word too long for any line is printed whole.
        if (!line.empty() && kIndent + line.size() + 1 + word.size() > kWidth) {
            out << std::string(kIndent, ' ') << line << "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty()) out << std::string(kIndent, ' ') << line << "\n";
}

}  // namespace

void printInfo(const std::shared_ptr<host::Library>& library, bool json, std::ostream& out) {
    host::Host h;
    // The host is declared first, so the instance made on it is destroyed before it.
    host::Instance instance(h, library, library->name(), 48000.0f, 64);
    const host::ModuleIdentity& id = library->identity();
    if (json) {
        nlohmann::ordered_json j;
        j["library"] = library->path();
        j["id1"] = id.id1;
        j["id2"] = id.id2;
        j["flags"] = id.flags;
        j["about"] = id.about;
        j["pins"] = nlohmann::ordered_json::array();
        for (const host::PinInfo& p : instance.pins()) {
            nlohmann::ordered_json pin;
            pin["index"] = p.index;
            pin["name"] = p.name;
            pin["direction"] = directionName(p.direction);
            pin["datatype"] = datatypeName(p.datatype);
            // A pin without a default gives null, which a reader can tell from a default that is
            // the empty string.
            pin["default"] = p.defaultText ? nlohmann::ordered_json(*p.defaultText) : nlohmann::ordered_json();
            if (p.isList()) {
                pin["list"] = nlohmann::ordered_json::array();
                for (const host::ListEntry& e : p.entries) pin["list"].push_back({{"text", e.text}, {"value", e.value}});
            } else if (p.range) {
                pin["range"] = {{"upper", p.range->upper}, {"lower", p.range->lower}};
            }
            pin["flags"] = p.flags;
            pin["description"] = p.description;
            j["pins"].push_back(pin);
        }
        out << j.dump(2) << "\n";
        return;
    }
    out << "library: " << library->path() << "\n";
    out << "identity: " << id.id1 << " / " << id.id2 << "\n";
    // A stream of its own keeps the sticky hex and uppercase settings out of the caller's stream.
    // Flags of 26 print as 26 (0x1A).
    std::ostringstream hex;
    hex << "0x" << std::uppercase << std::hex << id.flags;
    out << "flags: " << id.flags << " (" << hex.str() << ")\n";
    out << "about:\n";
    std::istringstream about(id.about);
    std::string line;
    while (std::getline(about, line)) out << "  | " << line << "\n";
    out << "pins:\n";
    for (const host::PinInfo& p : instance.pins()) {
        out << "  " << std::setw(2) << p.index << "  \"" << p.name << "\"  " << directionName(p.direction) << " "
            << datatypeName(p.datatype);
        if (p.defaultText) out << "  default \"" << *p.defaultText << "\"";
        if (p.isList()) {
            out << "  list:";
            for (const host::ListEntry& e : p.entries) out << " " << visible(e.text) << "=" << e.value;
        } else if (p.range) {
            out << "  range " << p.range->lower << ".." << p.range->upper;
        }
        if (p.flags != 0) out << "  flags " << p.flags;
        out << "\n";
        printDescription(p.description, out);
    }
}

}  // namespace host
