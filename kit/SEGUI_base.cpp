/*
 * Fills the record through which the host reaches a GUI object; its object field leads the static
 * entry back to the instance, whose virtual guiDispatch a derived class may override.
 */
#include "kit/SEGUI_base.h"

SEGUI_base::SEGUI_base(SEHostCallback hostCallback, void* reserved)
    : record_{}, host_(hostCallback) {
    record_.magic = SE_GUI_MAGIC;
    record_.version = SE_RECORD_VERSION;
    record_.dispatch = &SEGUI_base::recordDispatch;
    record_.reserved = reserved;
    record_.object = this;
}

intptr_t SEGUI_base::guiDispatch(int32_t, int32_t, intptr_t, void*, float) { return 0; }

intptr_t SEGUI_base::recordDispatch(SEGuiRecord* record, int32_t opcode, int32_t index,
                                    intptr_t value, void* pointer, float opt) {
    auto* self = static_cast<SEGUI_base*>(record->object);
    if (opcode == SE_GUI_OP_CLOSE_DESTROY) {
        // The record is a member of the object and goes with it, so neither may be touched after
        // this.
        delete self;
        return 1;
    }
    return self->guiDispatch(opcode, index, value, pointer, opt);
}
