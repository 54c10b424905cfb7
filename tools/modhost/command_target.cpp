/*
 * Turns the target and the setting options of a command line into one patch description, so that a
 * lone library and a JSON patch can be handled alike afterwards. describeTarget chooses the route
 * by file extension and merges in the pin settings. addResumes works on the modules already in a
 * description, so it has to come after that. A setting that matches no module throws host::Error.
 */
#include "tools/modhost/command_target.h"

#include <filesystem>

#include "host/error.h"
#include "host/file_extension.h"
#include "host/patch_language/did_you_mean.h"
#include "host/patch_language/library_search.h"
#include "host/patch_language/pin_value.h"

namespace modhost {

bool isPatchFile(const std::string& target) { return host::extensionOf(target) == ".json"; }

namespace {

std::vector<std::string> moduleNames(const patchlang::PatchDescription& description) {
    std::vector<std::string> names;
    for (const auto& m : description.modules) names.push_back(m.name);
    return names;
}

// A patch file, with each "MODULE:PIN=VALUE" of the command line over its module's values.
patchlang::PatchDescription patchFromFile(const std::string& path, const std::vector<std::string>& pins) {
    patchlang::PatchDescription description = patchlang::loadPatchFile(path);
    for (const std::string& p : pins) {
        auto [name, value] = patchlang::splitPinAssignment(p);
        // The first colon splits the name, so a pin name may contain colons but a module name
        // given here may not: "Delay:Time=0.5" gives module "Delay", pin "Time".
        const size_t colon = name.find(':');
        if (colon == std::string::npos) throw host::Error("in a patch, --pin takes \"MODULE:PIN=VALUE\"");
        bool found = false;
        for (auto& m : description.modules)
            if (m.name == name.substr(0, colon)) {
                // Kept in overrides, apart from the values the patch file itself gave. The loop
                // does not stop at a match, so modules sharing a name would all receive the
                // setting.
                m.overrides.emplace_back(name.substr(colon + 1), value);
                found = true;
            }
        if (!found)
            throw host::Error("--pin '" + p + "': no module named '" + name.substr(0, colon) + "' in the patch" +
                              patchlang::didYouMean(name.substr(0, colon), moduleNames(description), "its modules"));
    }
    return description;
}

// One library, named after its file, with each "NAME=VALUE" of the command line.
patchlang::PatchDescription patchOfOne(const std::string& target, const std::vector<std::string>& pins,
                                       const std::string& librarySearchPath) {
    const std::string found = patchlang::findLibraryOrRefuse(target, librarySearchPath);
    patchlang::ModuleDescription m;
    m.library = found;
    // The stem drops folder and extension: "build/lib/vol_add.so" becomes "vol_add".
    m.name = std::filesystem::path(found).stem().string();
    for (const std::string& p : pins) m.pins.push_back(patchlang::splitPinAssignment(p));
    patchlang::PatchDescription description;
    description.modules.push_back(m);
    return description;
}

}  // namespace

patchlang::PatchDescription describeTarget(const std::string& target, const std::vector<std::string>& pins,
                                           const std::string& librarySearchPath) {
    return isPatchFile(target) ? patchFromFile(target, pins) : patchOfOne(target, pins, librarySearchPath);
}

// "[MODULE@]SECONDS": a resume notification for that module, or for every module.
void addResumes(patchlang::PatchDescription& description, const std::vector<std::string>& resumes) {
    for (const std::string& r : resumes) {
        const size_t at = r.find('@');
        bool found = false;
        for (auto& m : description.modules)
            if (at == std::string::npos || m.name == r.substr(0, at)) {
                m.resume.push_back(at == std::string::npos ? r : r.substr(at + 1));
                found = true;
            }
        if (!found)
            throw host::Error("--resume '" + r + "': no module named '" + r.substr(0, at) + "' in the patch" +
                              patchlang::didYouMean(r.substr(0, at), moduleNames(description), "its modules"));
    }
}

}  // namespace modhost
