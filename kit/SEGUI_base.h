// Base of the GUI-side object: every GUI opcode does nothing and yields 0; opcode 1 destroys it.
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

    SEModuleRecord* record() { return &record_; }
    SEHostCallback hostCallback() const { return host_; }
    void* reservedPointer() const { return reserved_; }
    virtual intptr_t guiDispatch(int32_t opcode, int32_t index, intptr_t value, void* pointer, float opt);

private:
    static intptr_t recordDispatch(SEModuleRecord*, int32_t, int32_t, intptr_t, void*, float);
    static void recordProcess(SEModuleRecord*, int32_t, int32_t) {}
    static void recordEvent(SEModuleRecord*, const SEEvent*) {}

    SEModuleRecord record_;
    SEHostCallback host_;
    void* reserved_;
};

#endif
