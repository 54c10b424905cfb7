// A module's help page for 64-bit SynthEdit: version 3 has no about text, so the description
// names a page (helpUrl, a short file name the host looks up in the help folder beside the
// modules) that holds it, with every pin and what it does.
#ifndef TOOLS_SEM_DESCRIBE_HELP_PAGE_H
#define TOOLS_SEM_DESCRIBE_HELP_PAGE_H

#include <string>
#include <vector>

#include "host/library.h"
#include "host/pin_info.h"

namespace semdescribe {

// "zr_vol_add.htm": our prefix keeps it apart from other makers' pages in the one folder.
std::string helpPageName(const std::string& deliverable);

std::string helpPage(const host::ModuleIdentity& identity, const std::vector<host::PinInfo>& pins);

}  // namespace semdescribe

#endif
