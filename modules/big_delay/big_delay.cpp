// The big delay's life: open, the input-status changes, the delay memory, the poly reset.
#include "modules/big_delay/big_delay.h"

#include <algorithm>
#include <new>

#include "modules/big_delay/memory_size.h"
#include "modules/big_delay/rate_scales.h"

namespace big_delay {

Module::Module(SEHostCallback hostCallback, void* reserved)
    : frame::ModuleFrame(hostCallback, reserved) {}

void Module::open() {
    SEModule_base::open();
    outputPin = getPin(kDlyOut);
    blockSize = getBlockSize();
    rate::set(getSampleRate());
    monoMode = 0;
    resetPending = false;
    timeScale = 0.0f;
    maxDelay = 2;
    delayTimeStreaming = false;
    feedbackStreaming = false;
    dampingStreaming = false;
    // Until Active reports on, and whenever the memory is missing, the module renders
    // silence: no delay function can run without a memory.
    setProcessFunction(&Module::processSilence);
    sleepCountdown = blockSize;
}

void Module::onInputStatusChange(SEPin* pin) {
    const bool streaming = pin->isStreaming();
    switch (pin->getPinID()) {
    case kAudioIn:
        inputValue = streaming ? 1.0f : pin->getValue();
        break;
    case kDelayTime:
        delayTimeStreaming = streaming;
        delayTimeValue = pin->getValue();
        break;
    case kFeedback:
        feedbackStreaming = streaming;
        feedbackValue = streaming ? 1.0f : pin->getValue();
        break;
    case kDamping:
        dampingStreaming = streaming;
        if (!streaming) dampingValue = pin->getValue();
        break;
    case kActive:
        if (active == 0) {
            switchOff();
        } else if (!delayMemory && !allocateMemory()) {
            // The memory could not be obtained: stay silent and static, as if off. A later
            // status change of Active tries again.
            switchOff();
        }
        break;
    case kTimeMode:
        selectTimeScale();
        break;
    case kGate:
        polyReset(pin);
        return;
    default:
        break;
    }
    reselect();
}

void Module::onResume() {
    if (monoMode != 0) resetPending = true;
}

void Module::switchOff() {
    delayMemory.reset();
    setProcessFunction(&Module::processSilence);
    transmitOutputStatus(SE_STATUS_ONE_OFF);
    sleepCountdown = blockSize;
}

// Up to 256 MiB: asked for without exceptions, so that a refusal leaves the module without a
// memory rather than unwinding into the host. The floats are value-initialised to 0.
bool Module::allocateMemory() {
    delayMemory.reset();
    memorySize = memorySizeForRate(rate::sampleRateHz);
    memoryMask = memorySize - 1;
    delayMemory.reset(new (std::nothrow) float[memorySize]());
    writeIndex = 0;  // filterState keeps its value
    return delayMemory != nullptr;
}

void Module::polyReset(SEPin* gatePin) {
    if (monoMode != 0 && !resetPending) return;
    if (!(gatePin->getValue() > 0.0f)) return;
    resetPending = false;
    if (active != 0 && delayMemory) {
        std::fill(delayMemory.get(), delayMemory.get() + memorySize, 0.0f);
        filterState = 0.0f;
    }
}

}  // namespace big_delay
