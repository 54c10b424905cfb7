/*
 * Reads a pin's bound buffer itself; buffer position, wiring and status go through the owning
 * module by pin index.
 */
#include "kit/SEPin.h"

#include "kit/SEModule_base.h"

SEPin::SEPin(SEModule_base* module, int32_t index, const SEPinProperties& properties)
    : module_(module),
      index_(index),
      direction_(properties.direction),
      datatype_(properties.datatype),
      variable_(properties.variableAddress) {}

float SEPin::getValue() const {
    if (datatype_ != SE_DT_FSAMPLE || variable_ == nullptr) return 0.0f;
    // The member holds the buffer's address, so each read follows whatever buffer it points to
    // now.
    const float* buffer = *static_cast<float* const*>(variable_);
    return buffer != nullptr ? buffer[module_->currentBufferOffset(index_)] : 0.0f;
}

bool SEPin::isConnected() const { return module_->isPinConnected(index_); }

void SEPin::transmitStatus(int32_t sampleClock, int32_t status) {
    module_->transmitStatus(index_, sampleClock, status);
}
