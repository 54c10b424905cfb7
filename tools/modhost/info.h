// `modhost info`: a library's identity, about text and pin table, as text or JSON.
#ifndef TOOLS_MODHOST_INFO_H
#define TOOLS_MODHOST_INFO_H

#include <memory>
#include <ostream>

#include "host/library.h"

namespace modhost {

void printInfo(const std::shared_ptr<host::Library>& library, bool json, std::ostream& out);

}  // namespace modhost

#endif
