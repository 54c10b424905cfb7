// What to render: modules with their libraries and pin values, wires, outputs, rate, block
// and length; read from a JSON patch file or made from one library and --pin options.
#ifndef HOST_PATCH_LANGUAGE_PATCH_DESCRIPTION_H
#define HOST_PATCH_LANGUAGE_PATCH_DESCRIPTION_H

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace patchlang {

struct ModuleDescription {
    std::string name;
    std::string library;                                     // a path or a deliverable's name
    std::vector<std::pair<std::string, std::string>> pins;  // NAME, VALUE as typed
    // Settings from the command line for a module of a patch file: each replaces the file's
    // value of its pin.
    std::vector<std::pair<std::string, std::string>> overrides;
    std::vector<std::string> resume;                         // seconds of resume notifications
};

struct PatchDescription {
    std::optional<double> rate;  // as written: buildPatch refuses what is no sample rate
    std::optional<int32_t> block;
    std::optional<std::string> seconds;
    std::optional<int64_t> samples;
    bool noSleep = false;
    std::vector<ModuleDescription> modules;
    std::vector<std::pair<std::string, std::string>> wires;  // "m:Pin" -> "m:Pin"
    std::vector<std::string> outputs;                        // "m:Pin"; empty: every output
    std::string baseDir;                                     // the patch file's folder
};

// Throws host::Error naming the file and the fault. A key the format does not know is a fault
// too (a misspelt "wires" would otherwise render an unwired patch without a word); the key
// "description", one sentence for the module guide, is known and must be a string.
PatchDescription loadPatchFile(const std::string& path);

}  // namespace patchlang

#endif
