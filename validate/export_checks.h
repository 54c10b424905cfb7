// The checks of the two exports that render nothing: the module properties, makeModule's
// answers, the pin declaration and the texts of lists, ranges and defaults. Each returns "" or
// "ok: NOTE" when it holds, else the first fault.
#ifndef VALIDATE_EXPORT_CHECKS_H
#define VALIDATE_EXPORT_CHECKS_H

#include <string>

#include "validate/bare_host.h"

namespace validate {

std::string checkProperties(const LibraryPtr& lib);
std::string checkMakeModule(const LibraryPtr& lib);
std::string checkPinDeclaration(const LibraryPtr& lib);
// What the module declares of itself (frame/module_traits.h): a class, a role for every pin
// that its kind can take, and rules the checks can read (a tail case naming its inputs).
std::string checkTraits(const LibraryPtr& lib);
std::string checkTexts(const LibraryPtr& lib);

}  // namespace validate

#endif
