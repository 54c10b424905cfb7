// What a subcommand's TARGET names: a JSON patch, with "MODULE:PIN=VALUE" settings added, or
// one library, with "NAME=VALUE" settings, as a patch of one module named after its file.
#ifndef TOOLS_MODHOST_COMMAND_TARGET_H
#define TOOLS_MODHOST_COMMAND_TARGET_H

#include <string>
#include <vector>

#include "host/patch_language/patch_description.h"

namespace modhost {

// A TARGET ending in .json (in any case) names a patch file.
bool isPatchFile(const std::string& target);

// Throws host::Error for an unknown library, a bad patch file or a setting naming no module.
patchlang::PatchDescription describeTarget(const std::string& target, const std::vector<std::string>& pins,
                                           const std::string& librarySearchPath);

// "[MODULE@]SECONDS": a resume notification for that module, or for every module.
void addResumes(patchlang::PatchDescription& description, const std::vector<std::string>& resumes);

}  // namespace modhost

#endif
