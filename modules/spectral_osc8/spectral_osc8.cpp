// Open, the input-status changes and the choice of render loop of the spectral oscillator.
#include "modules/spectral_osc8/spectral_osc8.h"

#include <algorithm>

#include "modules/spectral_osc8/spectral_tables.h"
#include "pitch/pitch_tables.h"

namespace spectral_osc8 {

Module::Module(SEHostCallback hostCallback, void* reserved)
    : frame::ModuleFrame(hostCallback, reserved) {}

void Module::open() {
    ModuleFrame::open();
    outputPin = getPin(kWaveOut);
    // octaveBase = 13.75 / R, kiloHertzFactor = 1 / (R 0.0001), hertzFactor = 1 / (R 0.1).
    pitchTables = &pitch::tablesFor(getSampleRate());
    prepareSpectralTables();
    // An open at another rate than the last one returns Sound Quality to Normal for all
    // instances.
    noteOpenRate(getSampleRate());
    linearFactor = 0.0f;
    previousSync = -1.0f;
    phase = 0.0;
    limitHz = 22050.0f;
}

// Oct: the increment of a static pitch, nearest rounding. Khz, Hz: the mode's factor becomes
// the linear factor. Any other mode changes nothing.
void Module::pitchStep(float value) {
    switch (pitchMode) {
    case pitch::kOct:
        staticIncrement = pitch::octaveIncrement<pitch::Rounding::Nearest>(*pitchTables, value);
        break;
    case pitch::kKhz:
        linearFactor = pitchTables->kiloHertzFactor;
        staticIncrement = value * static_cast<double>(linearFactor);
        break;
    case pitch::kHz:
        linearFactor = pitchTables->hertzFactor;
        staticIncrement = value * static_cast<double>(linearFactor);
        break;
    default:
        break;
    }
}

void Module::onInputStatusChange(SEPin* pin) {
    const bool streaming = pin->isStreaming();
    const int32_t index = pin->getPinID();
    if (index >= kLevel1 && index < kLevel1 + kHarmonics) {
        const int32_t k = index - kLevel1;
        levelStreaming[k] = streaming;
        if (!streaming) levelValues[k] = pin->getValue();
    }
    switch (index) {
    case kPitch:
        pitchStreaming = streaming;
        if (!streaming) pitchStep(pin->getValue());
        break;
    case kPhase:
        phaseStreaming = streaming;
        if (!streaming) phaseOffset = pin->getValue();
        break;
    case kSync:
        syncStreaming = streaming;
        if (!streaming) {
            // A static Sync rising above 0 restarts the phase, once.
            const float v = pin->getValue();
            if (!(previousSync > 0.0f) && v > 0.0f) phase = 0.0;
            previousSync = v;
        }
        break;
    case kActive:
        if (active != 0) {
            transmitOutputStatus(SE_STATUS_STREAMING);
        } else {
            setStaticProcessFunction<&Module::processSilence>();
            transmitOutputStatus(SE_STATUS_ONE_OFF);
        }
        break;
    case kPitchMode:
        pitchStep(getPin(kPitch)->getValue());
        break;
    case kFreqLimit:
        // The panel value is in hertz; a streaming limit is read only at its status changes.
        limitHz = static_cast<float>(static_cast<double>(pin->getValue()) * 10.0);
        break;
    case kSoundQuality:
        // Process-wide: every instance renders with the new size from its next call. A value
        // outside the list changes nothing.
        if (soundQuality == 0 || soundQuality == 1) selectSoundQuality(soundQuality);
        break;
    case kZeroLevel:
        if (zeroLevel != nullptr) std::fill(zeroLevel, zeroLevel + blockSize, 0.0f);
        break;
    case kActiveHarmonics:
        harmonicCount = std::clamp<int32_t>(activeHarmonics + 1, 1, kHarmonics);
        break;
    default:
        break;
    }
    reselect();
}

// The reselect tail: no status goes out here; the output streams from Active on to Active off.
void Module::reselect() {
    levelStreamingCount = static_cast<int32_t>(std::count(levelStreaming, levelStreaming + kHarmonics, true));
    if (active == 0) return;
    const bool levelsPerSample = levelModAccuracy != 0 && levelStreamingCount != 0;
    RenderFunction r;
    if (pitchModAccuracy != 0 && pitchStreaming) {
        if (pitchMode != pitch::kOct) r = levelsPerSample ? processPitchLinearLevels : processPitchLinear;
        else r = levelsPerSample ? processPitchOctLevels : processPitchOct;
    } else {
        r = levelsPerSample ? processLevels : processBasic;
    }
    if (syncStreaming) {
        renderLoop = r;
        if (syncAccuracy == 0) setProcessFunction<processSyncSample>();
        else if (pitchMode != pitch::kOct) setProcessFunction<processSyncPreciseLinear>();
        else setProcessFunction<processSyncPreciseOct>();
    } else {
        setProcessEntry(entryAmong<processBasic, processLevels, processPitchOct, processPitchOctLevels,
                                   processPitchLinear, processPitchLinearLevels>(r));
    }
}

}  // namespace spectral_osc8
