// Base of the GUI-side object: every GUI opcode does nothing and yields 0; opcode 1 destroys it
// and yields 1.
#ifndef KIT_SEGUI_BASE_H
#define KIT_SEGUI_BASE_H

#include <cstdint>

#include "kit/se_abi.h"

class SEGUI_base {
public:
    SEGUI_base(SEHostCallback hostCallback, void* reserved);
    virtual ~SEGUI_base() = default;
    SEGUI_base(const SEGUI_base&) = delete;
    SEGUI_base& operator=(const SEGUI_base&) = delete;

    SEGuiRecord* record() { return &record_; }
    SEHostCallback hostCallback() const { return host_; }
    void* reservedPointer() const { return record_.reserved; }
    virtual intptr_t guiDispatch(int32_t opcode, int32_t index, intptr_t value, void* pointer, float opt);

private:
    static intptr_t SE_ENTRY recordDispatch(SEGuiRecord*, int32_t, int32_t, intptr_t, void*, float);

    SEGuiRecord record_;
    SEHostCallback host_;
};

#endif
