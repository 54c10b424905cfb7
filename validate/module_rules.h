// What the design says of particular modules that the generic checks must know, found by the
// module's identity: the one status change that may allocate, the inputs that reach state
// every instance of the library shares, and the feedback path that flushes denormals.
#ifndef VALIDATE_MODULE_RULES_H
#define VALIDATE_MODULE_RULES_H

#include <string>
#include <vector>

#include "host/instance.h"
#include "host/library.h"
#include "validate/audit.h"

namespace validate {

struct ModuleRules {
    // A list input whose status change obtains memory when its value turns on (non-zero) and
    // gives it back when it turns off; "" for none. `allocatingWhat` names the memory.
    std::string allocatingPin;
    std::string allocatingWhat;
    // Inputs whose status change rewrites tables every instance of the library reads: left
    // out of renders on several threads at once (they keep their defaults there).
    std::vector<std::string> tableRewritingPins;
    // Audio inputs that drive state every instance of the library advances while rendering:
    // held at their defaults where two renders in one process must agree. `libraryWideWhat`
    // names the state.
    std::vector<std::string> libraryWideInputs;
    std::string libraryWideWhat;
    // List inputs whose choices sound different with other instances of the library alive
    // (the noise seed is an instance's slot among the live ones): held at their defaults
    // where a render beside other instances is compared with one alone.
    std::vector<std::string> liveInstanceInputs;
    // Renders whose outputs must hold no denormal sample because a feedback path of the
    // module flushes them (empty: the module has no such path).
    std::vector<Scenario> (*flushedTails)(const std::vector<host::PinInfo>& pins) = nullptr;
    std::string flushedWhat;
};

// The rules of the module with this identity (empty rules for any other module).
const ModuleRules& rulesFor(const host::ModuleIdentity& identity);

// A scenario with the named inputs left at their defaults (their drives dropped).
Scenario withoutDrives(Scenario s, const std::vector<host::PinInfo>& pins,
                       const std::vector<std::string>& names);

}  // namespace validate

#endif
