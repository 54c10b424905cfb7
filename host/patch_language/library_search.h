// Where a program of ours finds the deliverables a command line or a patch names.
#ifndef HOST_PATCH_LANGUAGE_LIBRARY_SEARCH_H
#define HOST_PATCH_LANGUAGE_LIBRARY_SEARCH_H

#include <string>
#include <vector>

#include "host/patch_language/build_patch.h"

namespace patchlang {

// Beside the running program's own folder (build/bin -> build/lib), in it, and in the working
// folder; ';'-separated.
std::string librarySearchPath(const char* argv0);

// The path of a library given by path or by deliverable name. Throws host::Error when there
// is none (naming the folders searched and the deliverables they hold, with the closest one),
// and for a folder or a file that is no library of this platform (a patch, a Windows DLL on
// Linux, an audio file), saying what it is.
std::string findLibraryOrRefuse(const std::string& nameOrPath, const std::string& searchPath);

// A patch's libraries found on options.librarySearchPath, then beside the patch file, and
// refused as findLibraryOrRefuse refuses them.
LibraryLoader librariesOnDisk(const PatchDescription& description, const RenderOptions& options);

// "" when the file begins as a library of this platform does (an ELF shared object on Linux,
// a PE DLL on Windows), else what it seems to be ("a JSON file (a patch?)", "a Windows DLL
// ...", "an empty file").
std::string whatIsNoLibrary(const std::string& path);

// The deliverables the folders of `searchPath` hold, by name, sorted.
std::vector<std::string> deliverablesIn(const std::string& searchPath);

}  // namespace patchlang

#endif
