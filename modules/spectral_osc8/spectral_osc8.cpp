#include "modules/spectral_osc8/spectral_osc8.h"

#include <algorithm>
#include <string>

#include "frame/about_text.h"
#include "frame/identity.h"
#include "frame/pin_declaration.h"
#include "modules/spectral_osc8/spectral_tables.h"
#include "pitch/pitch_tables.h"

namespace spectral_osc8 {

namespace {
enum Pin : int32_t {
    kPitch = 0,
    kPhase = 1,
    kSync = 2,
    kWaveOut = 3,
    kLevel1 = 4,  // .. kLevel1 + 7 = 11
    kPitchModAccuracy = 12,
    kLevelModAccuracy = 13,
    kSyncAccuracy = 14,
    kActive = 15,
    kPitchMode = 16,
    kFreqLimit = 17,
    kLimitFreq = 18,
    kSoundQuality = 19,
    kZeroLevel = 20,
    kActiveHarmonics = 21
};

const char* const kLevelNames[kHarmonics] = {"Level 1", "Level 2", "Level 3", "Level 4",
                                             "Level 5", "Level 6", "Level 7", "Level 8"};
constexpr const char* kLowHigh = "Low,High";
constexpr const char* kOffOn = "OFF,ON";
}  // namespace

Module::Module(SEHostCallback hostCallback, void* reserved)
    : frame::ModuleFrame(hostCallback, reserved) {}

void Module::open() {
    SEModule_base::open();
    outputPin = getPin(kWaveOut);
    blockSize = getBlockSize();
    const float rate = getSampleRate();
    // octaveBase = 13.75 / R, kiloHertzFactor = 1 / (R 0.0001), hertzFactor = 1 / (R 0.1).
    pitch::setSampleRate(rate);
    linearFactor = 0.0f;
    // A new rate rebuilds every table and resets Sound Quality to Normal for all instances.
    // Tables never built (size 0) are built too, whatever the rate.
    if (rate != pitch::tableSampleRate || spectralTableSize == 0) {
        pitch::tableSampleRate = rate;
        forgetSpectralTables();
        buildSpectralTables(kNormalTableSize);
        pitch::buildPitchTables();
        buildSemitoneFrequencyTable();
    }
    previousSync = -1.0f;
    phase = 0.0;
    limitHz = 22050.0f;
}

bool Module::getPinProperties(int32_t index, SEPinProperties* p) {
    if (index >= kLevel1 && index < kLevel1 + kHarmonics) {
        // No default text: an unset level is 0.
        frame::audioIn(p, &levelIn[index - kLevel1], kLevelNames[index - kLevel1]);
        return true;
    }
    switch (index) {
    case kPitch: frame::audioIn(p, &pitchIn, "Pitch", "5.000"); return true;
    case kPhase: frame::audioIn(p, &phaseIn, "Phase:+/-10", "0.0"); return true;
    case kSync: frame::audioIn(p, &syncIn, "Sync", "0.0"); return true;
    case kWaveOut: frame::audioOut(p, &out, "Wave Out"); return true;
    case kPitchModAccuracy: frame::listPin(p, &pitchModAccuracy, "Pitch Mod Accuracy", "1", kLowHigh); return true;
    case kLevelModAccuracy: frame::listPin(p, &levelModAccuracy, "Level Mod Accuracy", "1", kLowHigh); return true;
    case kSyncAccuracy: frame::listPin(p, &syncAccuracy, "Sync Accuracy", "1", kLowHigh); return true;
    case kActive: frame::listPin(p, &active, "Active", "0", kOffOn); return true;
    case kPitchMode: frame::listPin(p, &pitchMode, "Pitch Mode", "0", "Oct,Khz,Hz"); return true;
    case kFreqLimit: frame::audioIn(p, &freqLimitIn, "Freq Limit (Hz)", "20000", "22050,100,22050,100"); return true;
    case kLimitFreq: frame::listPin(p, &limitFreq, "Limit Freq?", "1", kOffOn); return true;
    case kSoundQuality: frame::listPin(p, &soundQuality, "Sound Quality", "0", "Normal,High"); return true;
    case kZeroLevel: frame::audioPin(p, &zeroLevel, SE_DIR_PARAMETER, "", "0.0"); return true;
    case kActiveHarmonics: frame::listPin(p, &activeHarmonics, "Active Harmonics", "7", "1,2,3,4,5,6,7,8"); return true;
    default: return false;
    }
}

// Oct: the increment of a static pitch, nearest rounding. Khz, Hz: the mode's factor becomes
// the linear factor. Any other mode changes nothing.
void Module::pitchStep(float value) {
    switch (pitchMode) {
    case pitch::kOct:
        staticIncrement = pitch::octaveIncrement<pitch::Rounding::Nearest>(value);
        break;
    case pitch::kKhz:
        linearFactor = pitch::kiloHertzFactor;
        staticIncrement = value * static_cast<double>(linearFactor);
        break;
    case pitch::kHz:
        linearFactor = pitch::hertzFactor;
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
            setProcessFunction(&Module::processSilence);
            sleepCountdown = blockSize;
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
        // Process-wide: every instance renders with the new size from its next call.
        if (soundQuality == 0) buildSpectralTables(kNormalTableSize);
        if (soundQuality == 1) buildSpectralTables(kHighTableSize);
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
        if (syncAccuracy == 0) setProcessFunction(processSyncSample);
        else if (pitchMode != pitch::kOct) setProcessFunction(processSyncPreciseLinear);
        else setProcessFunction(processSyncPreciseOct);
    } else {
        setProcessFunction(r);
    }
}

}  // namespace spectral_osc8

const frame::Identity& frame::moduleIdentity() {
    static const std::string about = frame::aboutText(
        "Spectral Oscillator (Realtime Harmonics Generator)", "Ver:2.90",
        {"Features:-",
         "Pitch Mode: Oct, Khz or Hz",
         "Pitch Mod Accuracy:",
         "   High: Realtime Modulation (Recommended)",
         "   Low: Block Accurate (ok for Slow modulation)",
         "Level Mod Accuracy:",
         "   High: Realtime Modulation (Recommended)",
         "   Low: Block Accurate (ok for Slow modulation)",
         "Sync Accuracy:",
         "   High: Intra-Sample Precision (Recommended)",
         "   Low: Sample Accurate (Can cause noise)",
         "Active switch ON/OFF ( When not used, set to Off to save CPU )",
         "Freq Limit: User definable Frequency (Hz) above which the harmonics are removed",
         "Limit Freq?: ON/OFF:",
         "   ON: standard setting for normal playing",
         "   OFF: Frequencies can go beyond Nyquist causing foldback frequencies etc",
         "   Off setting can be used for wierd FX with High frequencies",
         "Active Harmonics: Set the number of active harmonics - can be used as a simple filter by removing high harmonics",
         "Sound Quality(*): Normal/High: Many people may not notice any audible difference!",
         "   *Use an SE_Freq_Analyser to spot the differences",
         "   High: Reduces upper band noise levels but uses more CPU",
         "",
         "(*)NOTE: Sound Quality is a Global/Common setting",
         "When changed on ANY module, ALL modules will use the same setting",
         "Proper usage is to link one 'List box' to ALL modules"});
    static const Identity identity{"ZR_Spectral_Osc_8", "Harmonics_8_ZR2003", about.c_str(), kDefaultFlags};
    return identity;
}

SEModule_base* frame::createModule(SEHostCallback hostCallback, void* reserved) {
    return frame::create<spectral_osc8::Module>(hostCallback, reserved);
}
