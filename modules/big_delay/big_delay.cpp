// The big delay's life: open, the input-status changes, the delay memory, the poly reset, and
// the common tail of the status changes: the output status, the silence detector's arming and
// the choice among the seven delay functions ("Adaptive Processing").
#include "modules/big_delay/big_delay.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "modules/big_delay/memory_size.h"

namespace big_delay {

Module::Module(SEHostCallback hostCallback, void* reserved)
    : frame::ModuleFrame(hostCallback, reserved) {}

void Module::open() {
    ModuleFrame::open();
    outputPin = getPin(kDlyOut);
    scales = rate::scalesFor(getSampleRate());
    monoMode = 0;
    resetPending = false;
    timeScale = 0.0f;
    maxDelay = 2;
    delayTimeStreaming = false;
    feedbackStreaming = false;
    dampingStreaming = false;
    // Until Active reports on, and whenever the memory is missing, the module renders
    // silence: no delay function can run without a memory.
    setStaticProcessFunction<&Module::processSilence>();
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
    setStaticProcessFunction<&Module::processSilence>();
    transmitOutputStatus(SE_STATUS_ONE_OFF);
}

// Up to 256 MiB: asked for without exceptions, so that a refusal leaves the module without a
// memory rather than unwinding into the host. The floats are value-initialised to 0.
bool Module::allocateMemory() {
    delayMemory.reset();
    memorySize = memorySizeForRate(scales.sampleRateHz);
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

namespace {

// Truncation toward zero, saturated so that no value converts out of range (only a
// Delay_Time far beyond its pin range gets there). A count below 0 is held at 0: it settles
// after the first silent block just as a negative one would, and the detector's subtraction
// can then never overflow.
int32_t truncateToCount(double samples) {
    if (samples >= 2147483647.0) return INT32_MAX;
    if (!(samples > 0.0)) return 0;
    return static_cast<int32_t>(samples);
}

}  // namespace

void Module::selectTimeScale() {
    switch (timeMode) {
    case 0: timeScale = scales.secondsScale; break;
    case 1: timeScale = scales.millisecondsScale; break;
    case 2: timeScale = scales.samplesScale; break;
    default: break;  // out of range: keep the previous scale
    }
}

void Module::reselect() {
    // Off, or on without a memory: the module stays on processSilence.
    if (active == 0 || !delayMemory) return;
    transmitOutputStatus(SE_STATUS_STREAMING);

    silenceArmed = false;
    if (sleepMode != 0) {
        silenceArmed = inputValue == 0.0f;
        // A quarter second plus the current delay, in samples, truncated. A NaN delay counts
        // as no delay, as it does in the delay functions.
        double delaySamples = static_cast<double>(delayTimeValue) * timeScale;
        if (std::isnan(delaySamples)) delaySamples = 0.0;
        silenceReload = truncateToCount(static_cast<double>(scales.sampleRateHz) * 0.25 + delaySamples);
        silenceCountdown = silenceReload;
    }
    setProcessEntry(chooseDelayFunction());
}

SEProcessFn Module::chooseDelayFunction() const {
    if (mode == 0) {  // Static Time
        return feedbackValue == 0.0f ? processStaticTime : processStaticTimeFeedback;
    }
    // Any other mode is Modulated Time. A streaming Fbk (its value then stands at 1.0) always
    // takes the per-sample feedback function; a streaming Damping only while Fbk is not 0.
    const int streamingControls = (dampingStreaming ? 1 : 0) + (feedbackStreaming ? 1 : 0);
    if (static_cast<float>(streamingControls) * feedbackValue != 0.0f) return processModulatedAll;
    if (!delayTimeStreaming)
        return feedbackValue == 0.0f ? processFixedTime : processFixedTimeFeedback;
    return feedbackValue == 0.0f ? processModulatedTime : processModulatedTimeFeedback;
}

}  // namespace big_delay
