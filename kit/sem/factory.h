// The factory of a version-3 library (IMpFactory and IMpFactory2, one object for the library's
// life, not counted: addRef and release answer 1): it makes the processor of the library's one
// module when asked for its id and the audio subtype, and refuses every other id and subtype.
#ifndef KIT_SEM_FACTORY_H
#define KIT_SEM_FACTORY_H

#include <cstdint>

#include "kit/sem/processor.h"
#include "kit/sem/sem_abi.h"

namespace sem {

// What MP_GetFactory answers for a library whose module `maker` makes: stores the factory
// (one reference, which costs nothing) and returns 0.
int32_t getFactory(const ModuleMaker& maker, void** returnFactory);

}  // namespace sem

#endif
