// Open, the input-status changes, the choice among the ten process functions, and the
// process functions themselves (one template over the formula).
#include "modules/vol_add/vol_add.h"

#include <algorithm>

namespace vol_add {

Module::Module(SEHostCallback hostCallback, void* reserved)
    : frame::ModuleFrame(hostCallback, reserved) {}

void Module::open() {
    ModuleFrame::open();
    outputPin = getPin(kOut);
}

// Refreshes the changed input's constants, then chooses again. Volume Mode needs no case, since
// its value already sits in volumeMode, but it still reaches the selection.
void Module::onInputStatusChange(SEPin* pin) {
    const bool streaming = pin->isStreaming();
    switch (pin->getPinID()) {
    case kSignalIn:
        signalStreaming = streaming;
        signalValue = streaming ? 1.0f : pin->getValue();
        break;
    case kLevel:
        levelStreaming = streaming;
        // With 1.0 here, a streaming Level and a zero Add would select processCopySignal and
        // ignore the modulation.
        levelValue = streaming ? 2.0f : pin->getValue();
        break;
    case kAdd:
        addStreaming = streaming;
        addValue = streaming ? 1.0f : pin->getValue();
        break;
    default:
        break;
    }
    selectProcessFunction();
}

void Module::selectProcessFunction() {
    // Formed in double, stored as a 32-bit float.
    const double l = levelValue;
    // Level -0.5 and signal 0.8 give -0.4 in Linear and 0.25 * 0.8 = 0.2 in Analogue. While either
    // input streams, gain serves only as the zero test below; processGainPlusAdd, the one formula
    // that reads it, needs both static.
    gain = static_cast<float>(volumeMode == 0 ? l * signalValue : l * l * signalValue);
    const bool linear = volumeMode == 0;
    const bool signalOrLevelStreams = signalStreaming || levelStreaming;

    bool streams = true;
    if (gain == 0.0f && addValue == 0.0f) {
        setProcessEntry(processZero);
        streams = false;
    } else if (gain == 0.0f) {
        // A static zero in Signal_In or Level cancels the other even if that streams, so the
        // output moves only with Add.
        setProcessEntry(processCopyAdd);
        streams = addStreaming;
    } else if (!signalOrLevelStreams && addValue == 0.0f) {
        setProcessEntry(linear ? processScale : processScaleSquared);
        streams = false;
    } else if (!signalOrLevelStreams) {
        setProcessEntry(processGainPlusAdd);
        streams = addStreaming;
    } else if (addValue == 0.0f && levelValue == 1.0f) {
        // Level 1 squared is still 1, so both modes share the copy.
        setProcessEntry(processCopySignal);
    } else if (addValue == 0.0f) {
        setProcessEntry(linear ? processScale : processScaleSquared);
    } else if (addStreaming) {
        setProcessEntry(linear ? processScaleAdd : processScaleSquaredAdd);
    } else {
        setProcessEntry(linear ? processScaleAddValue : processScaleSquaredAddValue);
    }

    // A constant output arms the countdown, restarted from a full block at each selection.
    sleepArmed = !streams;
    transmitOutputStatus(streams ? SE_STATUS_STREAMING : SE_STATUS_ONE_OFF);
    sleepCountdown = blockSize;
}

template <Formula F>
void Module::process(int32_t bufferOffset, int32_t sampleFrames) {
    // The kernel still runs on the call that ends the countdown, so this stretch is written too.
    if (sleepArmed) countDownToSleep(sampleFrames);
    runKernel<F>(Stretch{signalIn + bufferOffset, level + bufferOffset, add + bufferOffset, out + bufferOffset,
                         sampleFrames},
                 Constants{gain, addValue, levelStreaming});
}

}  // namespace vol_add
