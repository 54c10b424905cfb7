// Where modhost looks for the deliverables named on its command line.
#ifndef TOOLS_MODHOST_LIBRARY_SEARCH_H
#define TOOLS_MODHOST_LIBRARY_SEARCH_H

#include <string>

#include "tools/modhost/build_patch.h"

namespace modhost {

// Beside modhost's own folder (build/bin -> build/lib), in it, and in the working folder;
// ';'-separated.
std::string librarySearchPath(const char* argv0);

// The path of a library given by path or by deliverable name; throws host::Error when there
// is none.
std::string findLibraryOrRefuse(const std::string& nameOrPath, const std::string& searchPath);

// A patch's libraries found on options.librarySearchPath, then beside the patch file.
LibraryLoader librariesOnDisk(const PatchDescription& description, const RenderOptions& options);

}  // namespace modhost

#endif
