// Open and the input-status changes of the line drop: phase and fade lengths, the drop-out
// level, and the choice between the cycle and silence.
#include "modules/line_drop/line_drop.h"

#include "modules/line_drop/lengths.h"

namespace line_drop {

Module::Module(SEHostCallback hostCallback, void* reserved)
    : frame::ModuleFrame(hostCallback, reserved) {}

void Module::open() {
    ModuleFrame::open();
    outputPin = getPin(kOut);
    secondsScale = static_cast<float>(static_cast<double>(getSampleRate()) * 10.0);
    activeCount = 0;
    dropCount = 0;
    // Just under full level: the first active phase starts with a short fade to 1.0, which a
    // static input reports.
    envelope = 0.99999f;
}

// No status change resets the counters or the envelope: a new length takes effect at the
// next comparison and the cycle carries on where it is. The time pins are read here only,
// even when they stream.
void Module::onInputStatusChange(SEPin* pin) {
    switch (pin->getPinID()) {
    case kIn:
        inputSilent = false;
        if (pin->isStreaming()) {
            setProcessEntry(processStreamingInput);
        } else if (pin->getValue() != 0.0f) {
            setProcessEntry(processStaticInput);
        } else {
            inputSilent = true;
            setStaticProcessFunction<&Module::processSilent>();
            transmitOutputStatus(SE_STATUS_ONE_OFF);
            return;
        }
        break;
    case kActiveTime:
        activeLength = phaseLengthSamples(pin->getValue(), secondsScale);
        break;
    case kDropOutTime:
        dropLength = phaseLengthSamples(pin->getValue(), secondsScale);
        break;
    case kDropOutLevel:
        dropLevel = foldDropLevel(pin->getValue());
        fadeStep = fadeStepPerSample(dropLevel, fadeLength);
        break;
    case kFadeTime:
        fadeLength = fadeLengthSamples(pin->getValue(), secondsScale);
        fadeStep = fadeStepPerSample(dropLevel, fadeLength);
        break;
    default:
        break;
    }
    // A change of another pin while In is a static zero leaves the output at zero, and
    // processSilent goes on asking to sleep: report it static, not streaming, so that the
    // host is never asked to sleep a module whose output it was told streams.
    transmitOutputStatus(inputSilent ? SE_STATUS_ONE_OFF : SE_STATUS_STREAMING);
}

}  // namespace line_drop
