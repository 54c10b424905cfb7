// One declared pin of a module, bound to the member its declaration named.
#ifndef KIT_SEPIN_H
#define KIT_SEPIN_H

#include <cstdint>

#include "kit/se_abi.h"

class SEModule_base;

class SEPin {
public:
    SEPin(SEModule_base* module, int32_t index, const SEPinProperties& properties);

    int32_t getPinID() const { return index_; }
    int32_t getDataType() const { return datatype_; }
    int32_t getDirection() const { return direction_; }

    // The status last delivered by the host (0 static, 1 changed once, 2 streaming).
    int32_t getStatus() const { return status_; }
    bool isStreaming() const { return status_ == SE_STATUS_STREAMING; }
    void setStatus(int32_t status) { status_ = status; }

    // For an audio pin: its buffer's sample at the current sample clock (less the block's start).
    float getValue() const;

    bool isConnected() const;
    void transmitStatus(int32_t sampleClock, int32_t status);

private:
    SEModule_base* module_;
    int32_t index_;
    int32_t direction_;
    int32_t datatype_;
    void* variable_;
    int32_t status_ = SE_STATUS_STATIC;
};

#endif
