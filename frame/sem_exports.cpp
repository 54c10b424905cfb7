// The one export of the version-3 interface: the factory of the deliverable's module, made by
// the kit around the same module the version-2 exports make. Its id is the version-2 id text,
// which saved projects name.
#include <cstdint>

#include "frame/export.h"
#include "frame/identity.h"
#include "kit/sem/factory.h"

FRAME_EXPORT int32_t SEM_ENTRY MP_GetFactory(void** returnFactory) {
    static const sem::ModuleMaker maker{frame::moduleIdentity().id2, &frame::createModule};
    return sem::getFactory(maker, returnFactory);
}
