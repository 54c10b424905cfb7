// Where a program of ours finds the deliverables a command line or a patch names.
#ifndef HOST_PATCH_LANGUAGE_LIBRARY_SEARCH_H
#define HOST_PATCH_LANGUAGE_LIBRARY_SEARCH_H

#include <string>

#include "host/patch_language/build_patch.h"

namespace patchlang {

// Beside the running program's own folder (build/bin -> build/lib), in it, and in the working
// folder; ';'-separated.
std::string librarySearchPath(const char* argv0);

// The path of a library given by path or by deliverable name; throws host::Error when there
// is none.
std::string findLibraryOrRefuse(const std::string& nameOrPath, const std::string& searchPath);

// A patch's libraries found on options.librarySearchPath, then beside the patch file.
LibraryLoader librariesOnDisk(const PatchDescription& description, const RenderOptions& options);

}  // namespace patchlang

#endif
