// What a module declares of itself that the generic checks must allow or make
// (frame/module_traits.h): the status change that may allocate, the inputs that reach state
// every instance of the library shares, and the feedback tails it flushes of denormals.
#ifndef VALIDATE_MODULE_RULES_H
#define VALIDATE_MODULE_RULES_H

#include <string>
#include <vector>

#include "host/instance.h"
#include "validate/audit.h"
#include "validate/bare_host.h"

namespace validate {

struct ModuleRules {
    // A list input whose status change obtains memory when its value turns on (non-zero) and
    // gives it back when it turns off; "" for none. `allocatingWhat` names the memory.
    std::string allocatingPin;
    std::string allocatingWhat;
    // Inputs whose status change switches state every instance of the library reads: left
    // out of renders on several threads at once (they keep their defaults there).
    std::vector<std::string> libraryWideStatusPins;
    // Audio inputs that drive state every instance of the library advances while rendering:
    // held at their defaults where two renders in one process must agree. `libraryWideWhat`
    // names the state.
    std::vector<std::string> libraryWideInputs;
    std::string libraryWideWhat;
    // List inputs some of whose choices sound different with other instances of the library
    // alive (the noise seed is an instance's slot among the live ones): held at their
    // defaults where a render beside other instances is compared with one alone.
    std::vector<std::string> liveInstanceInputs;
    // Renders whose outputs must hold no denormal sample because a feedback path of the
    // module flushes them (none: the module has no such path); `flushedWhat` names the path.
    std::vector<Scenario> flushedTails;
    std::string flushedWhat;
};

// The rules the module of this library declares. Throws host::Error for a tail case that
// names no input or holds no number.
ModuleRules rulesFor(const LibraryPtr& lib);

// A scenario with the named inputs left at their defaults (their drives dropped).
Scenario withoutDrives(Scenario s, const std::vector<host::PinInfo>& pins,
                       const std::vector<std::string>& names);

}  // namespace validate

#endif
