// The identity, the about text and the twenty-two pins of the spectral oscillator.
#include <string>

#include "frame/about_text.h"
#include "frame/identity.h"
#include "frame/module_traits.h"
#include "frame/pin_declaration.h"
#include "modules/spectral_osc8/spectral_osc8.h"

namespace spectral_osc8 {

namespace {

// Declares the oscillator to its host. getPinProperties ties each pin index to the member that
// render.cpp later reads, along with its name, default and choices, and getPinTraits classifies
// the same indices for hosts that build ports or controls from them. The two functions at the end,
// defined for the frame, supply the module's identity and create its instances. A new pin needs a
// case in both pin functions and a text in describePin.
const char* const kLevelNames[kHarmonics] = {"Level 1", "Level 2", "Level 3", "Level 4",
                                             "Level 5", "Level 6", "Level 7", "Level 8"};
// A list pin's value is the position of the chosen entry, counted from 0: Low is 0 and High is 1,
// so the default "1" below means High.
constexpr const char* kLowHigh = "Low,High";
constexpr const char* kOffOn = "OFF,ON";
}  // namespace

bool Module::getPinProperties(int32_t index, SEPinProperties* p) {
    // The level pins must keep consecutive indices, since the offset from kLevel1 selects both
    // buffer and name: kLevel1 + 3 binds levelIn[3] as "Level 4".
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
    // The order of the entries is fixed by fundamentalHz, which takes 0 as Oct, 2 as Hz and
    // anything else as Khz.
    case kPitchMode: frame::listPin(p, &pitchMode, "Pitch Mode", "0", "Oct,Khz,Hz"); return true;
    // Declared as an audio input, yet the harmonic limit is worked out from the single value
    // limitHz once per render call, not sample by sample.
    case kFreqLimit: frame::audioIn(p, &freqLimitIn, "Freq Limit (Hz)", "20000", "22050,100,22050,100"); return true;
    case kLimitFreq: frame::listPin(p, &limitFreq, "Limit Freq?", "1", kOffOn); return true;
    case kSoundQuality: frame::listPin(p, &soundQuality, "Sound Quality", "0", "Normal,High"); return true;
    // The per-sample level loops read this buffer in place of a removed harmonic's level, at the
    // same offsets, which spares them a branch per harmonic.
    case kZeroLevel: frame::audioPin(p, &zeroLevel, SE_DIR_PARAMETER, "", "0.0"); return true;
    // The default "7" is a position, not a count: it selects the eighth entry, "8".
    case kActiveHarmonics: frame::listPin(p, &activeHarmonics, "Active Harmonics", "7", "1,2,3,4,5,6,7,8"); return true;
    default: return false;
    }
}

// What hosts and checks make of the pins (frame/module_traits.h).
bool Module::getPinTraits(int32_t index, frame::PinTraits* t) {
    using namespace frame;
    if (index >= kLevel1 && index < kLevel1 + kHarmonics) {
        *t = setting(PinUnit::TensOfPercent, 0, "Levels");  // 10: the harmonic at full scale
        return true;
    }
    switch (index) {
    // Pitch and Pitch Mode carry matching keyboard marks because a pitch sample means nothing
    // without its mode: 0.5 is 5 Hz in Hz mode but 5000 Hz in Khz mode.
    case kPitch: *t = setting(PinUnit::Volt, kKeyboardPitch); return true;
    case kPhase: *t = setting(PinUnit::Volt); return true;
    case kSync: *t = sideChain(); return true;
    case kWaveOut: *t = output(); return true;
    case kFreqLimit: *t = setting(PinUnit::Hertz); return true;
    case kPitchMode: *t = listSetting(kKeyboardPitchMode); return true;
    case kActive: *t = listSetting(kBypass); return true;
    // Every instance plays the quality last chosen on any of them.
    case kSoundQuality: *t = listSetting(kLibraryWideStatus, nullptr, "the cycle table every instance reads"); return true;
    case kZeroLevel: *t = noPort(); return true;
    case kPitchModAccuracy:
    case kLevelModAccuracy:
    case kSyncAccuracy:
    case kLimitFreq:
    case kActiveHarmonics: *t = listSetting(); return true;
    default: return false;
    }
}

bool Module::getModuleTraits(frame::ModuleTraits* t) {
    t->moduleClass = int32_t(frame::ModuleClass::Oscillator);
    return true;
}

}  // namespace spectral_osc8

const frame::Identity& frame::moduleIdentity() {
    // Both objects are static because the identity is returned by reference and keeps only a bare
    // pointer into this string. The string has to be built first and stay unchanged afterwards, or
    // that pointer would dangle.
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
