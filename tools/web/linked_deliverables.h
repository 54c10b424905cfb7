// The deliverables linked into the browser program, found by name where the native hosts load
// a library file.
#ifndef TOOLS_WEB_LINKED_DELIVERABLES_H
#define TOOLS_WEB_LINKED_DELIVERABLES_H

#include <memory>
#include <string>
#include <vector>

#include "host/library.h"

namespace web {

// Every linked deliverable's name, in the build's order.
std::vector<std::string> linkedNames();

// A deliverable by its name, or by a path whose file name without extension is one
// ("../build/lib/vol_add.so"), as modhost finds it. Made once per name and kept, as a native
// host keeps a library loaded. Throws host::Error for a name that is not linked.
std::shared_ptr<host::Library> linkedLibrary(const std::string& nameOrPath);

}  // namespace web

#endif
