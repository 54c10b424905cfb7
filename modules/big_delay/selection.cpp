// The common tail of the input-status changes: the output status, the silence detector's
// arming and the choice among the seven delay functions ("Adaptive Processing").
#include <cmath>

#include "modules/big_delay/big_delay.h"
#include "modules/big_delay/rate_scales.h"

namespace big_delay {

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
    case 0: timeScale = rate::secondsScale; break;
    case 1: timeScale = rate::millisecondsScale; break;
    case 2: timeScale = 10.0f; break;  // a sample value of 0.1 (panel 1) is one sample
    default: break;                    // out of range: keep the previous scale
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
        silenceReload = truncateToCount(static_cast<double>(rate::sampleRateHz) * 0.25 + delaySamples);
        silenceCountdown = silenceReload;
    }
    setProcessFunction(chooseDelayFunction());
}

Module::DelayFunction Module::chooseDelayFunction() const {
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
