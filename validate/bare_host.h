// A module record as a bare host makes it: a callback that answers nothing and refuses the
// shared blocks, no patch around it. The export checks drive such records directly, and the
// render checks read the pin table from one.
#ifndef VALIDATE_BARE_HOST_H
#define VALIDATE_BARE_HOST_H

#include <memory>
#include <vector>

#include "host/library.h"
#include "host/instance.h"

namespace validate {

using LibraryPtr = std::shared_ptr<host::Library>;

// The callback of a bare host: answers nothing, refuses shared blocks.
intptr_t bareHost(SEModuleRecord*, int32_t request, intptr_t index, intptr_t, void*, float);

// makeModule(0, 1) with the bare host; null when the library refuses.
SEModuleRecord* makeBare(const LibraryPtr& lib);

void destroyRecord(SEModuleRecord* r);

// The pin table as the host reads it before open.
std::vector<host::PinInfo> pinTable(const LibraryPtr& lib);
// What the module declares of itself, read the same way.
host::ModuleTraits moduleTraits(const LibraryPtr& lib);

}  // namespace validate

#endif
