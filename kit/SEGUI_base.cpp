#include "kit/SEGUI_base.h"

SEGUI_base::SEGUI_base(SEHostCallback hostCallback, void* reserved)
    : record_{}, host_(hostCallback), reserved_(reserved) {
    record_.magic = SE_RECORD_MAGIC;
    record_.version = SE_RECORD_VERSION;
    record_.dispatch = &SEGUI_base::recordDispatch;
    record_.process = &SEGUI_base::recordProcess;
    record_.event = &SEGUI_base::recordEvent;
    record_.object = this;
}

intptr_t SEGUI_base::guiDispatch(int32_t, int32_t, intptr_t, void*, float) { return 0; }

intptr_t SEGUI_base::recordDispatch(SEModuleRecord* record, int32_t opcode, int32_t index,
                                    intptr_t value, void* pointer, float opt) {
    auto* self = static_cast<SEGUI_base*>(record->object);
    if (opcode == 1) {
        delete self;
        return 0;
    }
    return self->guiDispatch(opcode, index, value, pointer, opt);
}
