// The identity, the about text and the sixteen pins of the oscillator, with their lists.
#include <string>

#include "frame/about_text.h"
#include "frame/identity.h"
#include "frame/module_traits.h"
#include "frame/pin_declaration.h"
#include "modules/audio_osc_a/audio_osc_a.h"
#include "wavetables/directory.h"

namespace osc_a {

namespace {

// An entry's position is the value waveMode receives, and selectRenderLoop uses it as a row of
// kLoops in render.cpp, so both orders must change together: "Ring Width" is entry 6 and picks the
// row of WaveMode::Ring.
const char* const kWaveModes =
    "Single,Dual A+B,Dual A-B,Dual Mix,Dual Width A+B,Dual Width A-B,Ring Width,Ring Width +A,"
    "PhaseDistort,PhaseDist Ext";

// "1,2,...,256": five tabs before each of 10, 20, ..., 250 and five after 256; index n is
// n + 1 harmonics.
std::string harmonicsListText() {
    std::string text;
    for (int n = 1; n <= 256; ++n) {
        // The comma goes in before the tabs, so the tabs belong to the entry they precede: 10 is
        // written as a comma, five tabs, then "10".
        if (n > 1) text += ',';
        if (n % 10 == 0) text += "\t\t\t\t\t";
        text += std::to_string(n);
    }
    return text + "\t\t\t\t\t";
}

// The static string is built at the first call and outlives every caller; a pointer into a local
// string would dangle on return.
const char* harmonicsList() {
    static const std::string text = harmonicsListText();
    return text.c_str();
}

}  // namespace

// Ties each pin to the member the render code reads. A list's default text repeats that member's
// initial value in the class, so the two must be changed together. An index outside the enum
// returns false.
bool Module::getPinProperties(int32_t index, SEPinProperties* p) {
    using namespace frame;
    switch (index) {
    case kPitch: audioIn(p, &pitchIn, "Pitch", "5.000"); return true;
    case kModulation: audioIn(p, &modulationIn, "Phase/Mix/Width/Depth +/-10", "0.0"); return true;
    case kSync: audioIn(p, &syncIn, "Sync", "0.0"); return true;
    case kWaveOut: audioOut(p, &waveOut, "Wave.Out"); return true;
    case kWaveformA: listPin(p, &waveformA, "Waveform A", "0", wavetables::waveformListText().c_str()); return true;
    case kWaveformB: listPin(p, &waveformB, "Waveform B", "0", wavetables::waveformListText().c_str()); return true;
    // The default is a list index, not a harmonic count: onInputStatusChange adds 1, so 255 gives
    // 256 harmonics, the bank's last row.
    case kHarmonicsA: listPin(p, &harmonicsAIndex, "Harmonics A", "255", harmonicsList()); return true;
    case kHarmonicsB: listPin(p, &harmonicsBIndex, "Harmonics B", "255", harmonicsList()); return true;
    case kWaveMode: listPin(p, &waveMode, "Wave Mode", "0", kWaveModes); return true;
    case kFreqLimit:
        // The default is in panel hertz, while the pin's sample value holds a tenth: 20000 arrives
        // as 2000, and onInputStatusChange multiplies by 10 to get limitHz.
        audioIn(p, &freqLimitIn, "Freq Limit (Hz)", "20000", "22050,100,22050,100");
        return true;
    // OFF comes first, so it is value 0, which the render code tests with != 0.
    case kLimitFreq: listPin(p, &limitFreq, "Limit Freq?", "1", "OFF,ON"); return true;
    case kPitchMode: listPin(p, &pitchMode, "Pitch Mode", "0", "Oct,Khz,Hz"); return true;
    case kPitchModAccuracy: listPin(p, &pitchModAccuracy, "PitchMod Accuracy", "1", "Low,High"); return true;
    case kSyncAccuracy: listPin(p, &syncAccuracy, "Sync Accuracy", "1", "Low,High"); return true;
    case kHold: listPin(p, &hold, "HOLD: On/Off", "0", "OFF,ON"); return true;
    case kActive: listPin(p, &active, "Active", "0", "OFF,ON"); return true;
    default: return false;
    }
}

// What hosts make of the pins (frame/module_traits.h).
bool Module::getPinTraits(int32_t index, frame::PinTraits* t) {
    using namespace frame;
    // Every pin needs a case here, since layoutOf refuses a pin without a fitting role.
    switch (index) {
    // The keyboard role makes the plug-in an instrument: notes transpose this setting.
    case kPitch: *t = setting(PinUnit::Volt, kKeyboardPitch); return true;
    case kModulation: *t = setting(PinUnit::Volt); return true;
    // A side chain has no control port and always streams, so in the plug-in the render loop runs
    // inside a sync wrapper.
    case kSync: *t = sideChain(); return true;
    case kWaveOut: *t = output(); return true;
    case kFreqLimit: *t = setting(PinUnit::Hertz); return true;
    case kPitchMode: *t = listSetting(kKeyboardPitchMode); return true;
    case kActive: *t = listSetting(kBypass); return true;
    case kWaveformA:
    case kWaveformB:
    case kHarmonicsA:
    case kHarmonicsB:
    case kWaveMode:
    case kLimitFreq:
    case kPitchModAccuracy:
    case kSyncAccuracy:
    case kHold: *t = listSetting(); return true;
    default: return false;
    }
}

bool Module::getModuleTraits(frame::ModuleTraits* t) {
    t->moduleClass = int32_t(frame::ModuleClass::Oscillator);
    return true;
}

}  // namespace osc_a

const frame::Identity& frame::moduleIdentity() {
    // Both objects are static because identity keeps the pointer from about.c_str(); about must be
    // built first and live as long.
    static const std::string about = frame::aboutText(
        "Audio Oscillator A", "Ver:2.0",
        {"Pitch Mod Accuracy: High: Realtime Modulation (Recommended)  Low: Block Accurate (ok for Slow modulation)",
         "Sync Accuracy: High: (Recommended)",
         "Waveform A/B: Selects waveform shape",
         "Harmonics A/B: Set the number of active harmonics - can be used as a simple filter by removing high harmonics",
         "Wave Mode: Various Oscillator modes",
         "Freq Limit: Defines the Frequency (Hz) above which the harmonics are removed *Note Root Harmonic always sounds",
         "Limit Freq?: ON/OFF:",
         "   ON: standard setting for normal playing",
         "   OFF: Frequencies can go beyond Nyquist causing foldback frequencies/wierd FX etc",
         "HOLD: When ON the output of the oscillator freezes - can be useful for LFO use etc",
         "Active: Off,On ( When not used, set to Off to save CPU )"});
    // 2230, not the 2240 of the other deliverables.
    static const Identity identity{"ZR_Audio_Osc_A", "Audio_Osc_A_ZR2006", about.c_str(), 2230};
    return identity;
}

// Stands outside osc_a because a function of namespace frame cannot be defined inside an unrelated
// namespace.
SEModule_base* frame::createModule(SEHostCallback hostCallback, void* reserved) {
    return frame::create<osc_a::Module>(hostCallback, reserved);
}
