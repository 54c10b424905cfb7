// The two exports of the version-2 interface, with undecorated C names.
#include <cstddef>
#include <cstdint>
#include <new>

#include "frame/export.h"
#include "frame/gui_module.h"
#include "frame/identity.h"
#include "kit/float_control.h"
#include "kit/se_abi.h"

FRAME_EXPORT void* SE_ENTRY makeModule(int32_t index, int32_t type, SEHostCallback hostCallback,
                              void* reserved) {
    if (index != 0) return nullptr;
    // A module's construction may build tables (the pitch tables of the rate it starts with).
    const FloatControlScope floatControl;
    if (type == 1) {
        SEModule_base* module = frame::createModule(hostCallback, reserved);
        return module != nullptr ? module->record() : nullptr;
    }
    if (type == 2) {
        auto* gui = new (std::nothrow) GuiModule(hostCallback, reserved);
        return gui != nullptr ? gui->record() : nullptr;
    }
    return nullptr;
}

FRAME_EXPORT int32_t SE_ENTRY getModuleProperties(int32_t index, SEModuleProperties* properties) {
    if (index != 0 || properties == nullptr) return 0;
    const frame::Identity& identity = frame::moduleIdentity();
    // The two flags words at 12 and 16 stay as the host gave them.
    properties->name = identity.id1;
    properties->id = identity.id2;
    properties->about = identity.about;
    properties->interfaceVersion = identity.flags;
    return 1;
}
