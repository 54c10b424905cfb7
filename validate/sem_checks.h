// The checks of a library's version-3 face that no patch shows: the factory's answers and the
// processor's identity and references, the description (and, in a library with both faces,
// that it declares the version-2 pin table), and a host's bad calls (before setHost or open,
// buffers for pins that are none, events for no pin, of the wrong size or outside the call),
// which must be refused or ignored, never crash, write outside a buffer or into an input.
// Each returns "" or "ok: NOTE" when it holds, else the first fault.
#ifndef VALIDATE_SEM_CHECKS_H
#define VALIDATE_SEM_CHECKS_H

#include <string>

#include "validate/bare_host.h"

namespace validate {

std::string checkSemFactory(const LibraryPtr& lib);
std::string checkSemDescription(const LibraryPtr& lib);
std::string checkSemBadHost(const LibraryPtr& lib);

}  // namespace validate

#endif
