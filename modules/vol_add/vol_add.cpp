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

void Module::onInputStatusChange(SEPin* pin) {
    const bool streaming = pin->isStreaming();
    switch (pin->getPinID()) {
    case kSignalIn:
        signalStreaming = streaming;
        signalValue = streaming ? 1.0f : pin->getValue();
        break;
    case kLevel:
        levelStreaming = streaming;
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
    gain = static_cast<float>(volumeMode == 0 ? l * signalValue : l * l * signalValue);
    const bool linear = volumeMode == 0;
    const bool signalOrLevelStreams = signalStreaming || levelStreaming;

    bool streams = true;
    if (gain == 0.0f && addValue == 0.0f) {
        setProcessEntry(processZero);
        streams = false;
    } else if (gain == 0.0f) {
        setProcessEntry(processCopyAdd);
        streams = addStreaming;
    } else if (!signalOrLevelStreams && addValue == 0.0f) {
        setProcessEntry(linear ? processScale : processScaleSquared);
        streams = false;
    } else if (!signalOrLevelStreams) {
        setProcessEntry(processGainPlusAdd);
        streams = addStreaming;
    } else if (addValue == 0.0f && levelValue == 1.0f) {
        setProcessEntry(processCopySignal);
    } else if (addValue == 0.0f) {
        setProcessEntry(linear ? processScale : processScaleSquared);
    } else if (addStreaming) {
        setProcessEntry(linear ? processScaleAdd : processScaleSquaredAdd);
    } else {
        setProcessEntry(linear ? processScaleAddValue : processScaleSquaredAddValue);
    }

    sleepArmed = !streams;
    transmitOutputStatus(streams ? SE_STATUS_STREAMING : SE_STATUS_ONE_OFF);
    sleepCountdown = blockSize;
}

// Rounding: a single product or sum of two floats formed in double and rounded to float equals
// the float operation, so those forms use float arithmetic; the squared forms and the
// multiply-adds keep double intermediates, rounded once per output sample.
template <Formula F>
void Module::process(int32_t bufferOffset, int32_t sampleFrames) {
    if (sleepArmed) countDownToSleep(sampleFrames);

    const int32_t n = sampleFrames;
    const float* s = signalIn + bufferOffset;
    const float* lv = level + bufferOffset;
    const float* a = add + bufferOffset;
    float* o = out + bufferOffset;

    // The copies are loops, not library calls: a pin's buffer is either another's or apart
    // from it, so a forward copy is exact, and a short one inline beats the call (on Windows
    // under Wine by a factor of three).
    if constexpr (F == Formula::Zero) {
        std::fill(o, o + n, 0.0f);
    } else if constexpr (F == Formula::CopyAdd) {
        for (int32_t i = 0; i < n; ++i) o[i] = a[i];
    } else if constexpr (F == Formula::CopySignal) {
        for (int32_t i = 0; i < n; ++i) o[i] = s[i];
    } else if constexpr (F == Formula::GainPlusAdd) {
        const float g = gain;
        for (int32_t i = 0; i < n; ++i) o[i] = g + a[i];
    } else if constexpr (F == Formula::ScaleAdd) {
        for (int32_t i = 0; i < n; ++i)
            o[i] = static_cast<float>(static_cast<double>(s[i]) * lv[i] + a[i]);
    } else if constexpr (F == Formula::ScaleSquaredAdd) {
        for (int32_t i = 0; i < n; ++i) {
            const double l = lv[i];
            o[i] = static_cast<float>(s[i] * (l * l) + a[i]);
        }
    } else if (levelStreaming) {
        // The level forms take Level[i] per sample while it streams, else Level[o] once.
        const double addV = addValue;
        for (int32_t i = 0; i < n; ++i) {
            const double l = lv[i];
            if constexpr (F == Formula::Scale) o[i] = s[i] * lv[i];
            if constexpr (F == Formula::ScaleSquared) o[i] = static_cast<float>(s[i] * (l * l));
            if constexpr (F == Formula::ScaleAddValue) o[i] = static_cast<float>(addV + s[i] * l);
            if constexpr (F == Formula::ScaleSquaredAddValue)
                o[i] = static_cast<float>(addV + s[i] * (l * l));
        }
    } else {
        const float lf = lv[0];
        const double l = lf;
        const double ll = l * l;
        const double addV = addValue;
        for (int32_t i = 0; i < n; ++i) {
            if constexpr (F == Formula::Scale) o[i] = s[i] * lf;
            if constexpr (F == Formula::ScaleSquared) o[i] = static_cast<float>(s[i] * ll);
            if constexpr (F == Formula::ScaleAddValue) o[i] = static_cast<float>(addV + s[i] * l);
            if constexpr (F == Formula::ScaleSquaredAddValue)
                o[i] = static_cast<float>(addV + s[i] * ll);
        }
    }
}

}  // namespace vol_add
