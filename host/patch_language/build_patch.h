// A patch description made into a patch ready to render: the one way modhost's render and
// bench, the benchmarks and the browser playground build their patches, so that they all give
// the same samples for the same description.
#ifndef HOST_PATCH_LANGUAGE_BUILD_PATCH_H
#define HOST_PATCH_LANGUAGE_BUILD_PATCH_H

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/library.h"
#include "host/patch.h"
#include "host/patch_language/patch_description.h"
#include "host/patch_language/pin_value.h"

namespace patchlang {

struct RenderOptions {
    std::optional<double> rate;  // as given: buildPatch refuses what is no sample rate
    std::optional<int32_t> block;
    std::optional<std::string> seconds;
    std::optional<int64_t> samples;
    std::string out;
    std::string events;
    bool noSleep = false;
    std::string librarySearchPath;  // ';'-separated folders holding the deliverables
    // Told, one line each, of the fixed values given that a module does not take as they are
    // (fixed_values.h); none when empty. The patch is built with them all the same.
    std::function<void(const std::string& line)> warn;
};

// A patch ready to render: its host, the patch with every pin set, the outputs to keep, the
// length and the clock its pin values were read against (for values set later).
struct BuiltPatch {
    std::unique_ptr<host::Host> host;
    std::unique_ptr<host::Patch> patch;
    std::vector<host::OutputRef> outputs;
    int64_t samples = 0;
    RenderClock clock;
};

// The library a module of the description names (its "library" text); throws host::Error
// when there is none. modhost loads them from disk (librariesOnDisk), the playground has them
// linked in.
using LibraryLoader = std::function<std::shared_ptr<host::Library>(const std::string& library)>;

// Throws host::Error (one clear line) on any bad input.
BuiltPatch buildPatch(const PatchDescription& description, const RenderOptions& options,
                      const LibraryLoader& load);

}  // namespace patchlang

#endif
