// The check of a module's link outputs: what it carries must be a table directory the
// multi-oscillators can read (the one kind of link this system has).
#ifndef VALIDATE_LINK_CHECK_H
#define VALIDATE_LINK_CHECK_H

#include <string>

#include "validate/bare_host.h"

namespace validate {

// Every link output transmits a status when its module opens and then carries 0 or the
// address of a directory whose every table is readable to its last float, finite, and equal
// to the tables the host's own provider holds; in a host without shared blocks it carries 0
// or such a directory. "ok: no link outputs" for a module without any.
std::string checkLinkOutputs(const LibraryPtr& lib);

}  // namespace validate

#endif
