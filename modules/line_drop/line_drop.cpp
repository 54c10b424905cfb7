#include "modules/line_drop/line_drop.h"

#include <string>

#include "frame/about_text.h"
#include "frame/identity.h"
#include "frame/pin_declaration.h"
#include "modules/line_drop/lengths.h"

namespace line_drop {

namespace {
enum Pin : int32_t {
    kIn = 0,
    kOut = 1,
    kActiveTime = 2,
    kDropOutTime = 3,
    kDropOutLevel = 4,
    kFadeTime = 5
};
}

Module::Module(SEHostCallback hostCallback, void* reserved)
    : frame::ModuleFrame(hostCallback, reserved) {}

void Module::open() {
    SEModule_base::open();
    blockSize = getBlockSize();
    outputPin = getPin(kOut);
    secondsScale = static_cast<float>(static_cast<double>(getSampleRate()) * 10.0);
    activeCount = 0;
    dropCount = 0;
    // Just under full level: the first active phase starts with a short fade to 1.0, which a
    // static input reports.
    envelope = 0.99999f;
}

bool Module::getPinProperties(int32_t index, SEPinProperties* p) {
    // Defaults and ranges in panel units: seconds for the times, 10 = 100 % for the level.
    switch (index) {
    case kIn: frame::audioIn(p, &in, "In", nullptr, nullptr, SE_PIN_FLAG_512); return true;
    case kOut: frame::audioOut(p, &out, "Out"); return true;
    case kActiveTime: frame::audioIn(p, &activeTime, "Active Time(s)", "8", "30,0,30,0"); return true;
    case kDropOutTime: frame::audioIn(p, &dropOutTime, "Drop Out Time(s)", "0.5", "10,0,10,0"); return true;
    case kDropOutLevel:
        frame::audioIn(p, &dropOutLevel, "Drop Out Level (10=100%)", "0.0", "5,0,5,0");
        return true;
    case kFadeTime: frame::audioIn(p, &fadeTime, "Fade Time(s)", "10.0", "10,0,10,0"); return true;
    default: return false;
    }
}

// No status change resets the counters or the envelope: a new length takes effect at the
// next comparison and the cycle carries on where it is. The time pins are read here only,
// even when they stream.
void Module::onInputStatusChange(SEPin* pin) {
    switch (pin->getPinID()) {
    case kIn:
        if (pin->isStreaming()) {
            setProcessFunction(processStreamingInput);
        } else if (pin->getValue() != 0.0f) {
            setProcessFunction(processStaticInput);
        } else {
            setProcessFunction(&Module::processSilent);
            sleepCountdown = blockSize;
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
    transmitOutputStatus(SE_STATUS_STREAMING);
}

}  // namespace line_drop

const frame::Identity& frame::moduleIdentity() {
    static const std::string about =
        frame::aboutText("Line Drop (Periodic Signal Dropout with Fades)", "Ver:2.90", {});
    static const Identity identity{"ZR_Line_Drop", "Line_Drop_ZR2005", about.c_str(), kDefaultFlags};
    return identity;
}

SEModule_base* frame::createModule(SEHostCallback hostCallback, void* reserved) {
    return frame::create<line_drop::Module>(hostCallback, reserved);
}
