// `modhost info`: a library's identity, about text and pin table, as text or JSON.
#ifndef HOST_LIBRARY_INFO_H
#define HOST_LIBRARY_INFO_H

#include <memory>
#include <ostream>

#include "host/library.h"

namespace host {

void printInfo(const std::shared_ptr<host::Library>& library, bool json, std::ostream& out);

}  // namespace host

#endif
