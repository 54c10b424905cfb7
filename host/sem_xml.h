// A module's version-3 description, the XML its library carries (the resource GMPXML 1 on
// Windows, NAME.xml beside a Linux library): written from the version-2 pin table and the
// module's declared class, and read back into the same pin table by our version-3 host.
//
// Each version-2 pin keeps its position (the XML id), name, list entries, range and linear
// flag; an audio default is written in sample units (the version-2 text is in panel units, ten
// times that); a parameter (direction 3) is an input shown only in the properties panel
// (isMinimised); a link (the integer pin carrying a table directory's address) is an int64,
// which holds a 64-bit address; a pin's description for a musician goes into its notes.
#ifndef HOST_SEM_XML_H
#define HOST_SEM_XML_H

#include <string>
#include <vector>

#include "host/instance.h"
#include "host/library.h"

namespace host {

// The menu folder every module of ours appears in.
inline constexpr const char* kSemCategory = "ZR Modules";

// `helpUrl`: the module's help page ("" for none).
// `text` with &, <, >, " and ' written as entities: a text inside an XML (or HTML) element or
// attribute.
std::string markupText(const std::string& text);

std::string writeSemXml(const ModuleIdentity& identity, const std::vector<PinInfo>& pins,
                        const std::string& helpUrl = "");

struct SemDescription {
    std::string id;    // what createInstance2 is asked for
    std::string name;  // what the user sees
    std::string category;
    std::vector<PinInfo> pins;  // in pin order; audio defaults in panel units, as version 2 gives them
};

// The first module of the XML text; throws host::Error naming `where` for text that is no
// such description, a pin of a kind our hosts do not carry, or ids out of order.
SemDescription readSemXml(const std::string& text, const std::string& where);

}  // namespace host

#endif
