// The identity, the about text and the pin table of both forms; indices come from the wave
// count.
#include <array>
#include <cstddef>
#include <string>

#include "frame/about_text.h"
#include "frame/identity.h"
#include "frame/module_traits.h"
#include "frame/pin_declaration.h"
#include "modules/multi_osc/multi_osc.h"
#include "wavetables/directory.h"

namespace multi_osc {

namespace {

// Wave 1 also offers the noise generator, as list value 255.
const std::string& waveform1List() {
    // The static string is built on the first call and reused, so the c_str() pointer passed to
    // listPin stays valid after getPinProperties returns.
    static const std::string text = wavetables::directoryListText() + ",Noise=255";
    return text;
}

// "1,2,...,256": list value v names the entry v + 1.
const std::string& harmonicsListText() {
    // The lambda runs once, on the first call; every wave's harmonics pin then shares this one
    // string.
    static const std::string text = [] {
        std::string t = "1";
        // The text starts with "1" and each pass puts its comma before the number, so there is no
        // stray comma at either end. The result has 256 entries, with list values 0 to 255.
        for (int k = 2; k <= 256; ++k) {
            t += ',';
            t += std::to_string(k);
        }
        return t;
    }();
    return text;
}

// Per-wave pin names and defaults ("Level 3", "Tuning 3" with default "3.0", ...), built
// once; the kit keeps the addresses, so they live as long as the library.
struct WaveTexts {
    // The member order matters: waveTexts fills the struct by position, so a reordering here that
    // is not repeated there would swap texts without a compile error.
    std::string waveform, harmonics, level, tuning, phase, tuningDefault, output;
};
// w is 0-based and is not range-checked here. Callers derive it from a pin index that they have
// already checked against the pin ranges.
const WaveTexts& waveTexts(int w) {
    static const std::array<WaveTexts, kWaves> texts = [] {
        std::array<WaveTexts, kWaves> t;
        for (int i = 0; i < kWaves; ++i) {
            const std::string n = std::to_string(i + 1);
            // For i = 2, n is "3": the names end in 3, the tuning default is "3.0" and the output
            // is "Wave Out 3". By default each wave is therefore tuned to the harmonic of its own
            // number.
            t[i] = {"Waveform " + n, "Harmonics " + n, "Level " + n, "Tuning " + n,
                    "Phase/PW " + n, n + ".0", "Wave Out " + n};
        }
        return t;
    }();
    return texts[static_cast<size_t>(w)];
}

}  // namespace

// Ties each pin index to the member that carries its value. The switch takes the single pins; the
// outputs and the per-wave pins, whose number depends on the wave count, are resolved by
// arithmetic after it. An index below 0 or beyond kLink matches nothing and returns false.
bool Module::getPinProperties(int32_t index, SEPinProperties* p) {
    using namespace frame;
    switch (index) {
    case pin::kRootPitch: audioIn(p, &rootPitch, "Root Pitch", "5.000"); return true;
    case pin::kPitchRefB: audioIn(p, &pitchRefB, "Pitch Ref (System B)", "5.000"); return true;
    case pin::kDriftDepth: audioIn(p, &driftDepth, "Analogue Drift Depth", "0.0"); return true;
    case pin::kDriftRate:
        // List values count from 0, so the default 10 selects the eleventh entry, "4", not the
        // entry that reads "10".
        listPin(p, &driftRateList, "Analogue Drift Rate(s)", "10",
                "1/100,1/50,1/25,1/10,1/5,1/3,1/2,1,2,3,4,6,10,20,40");
        return true;
    case pin::kSync: audioIn(p, &syncIn, "Sync", "0.0"); return true;
    case pin::kSyncAccuracy: listPin(p, &syncAccuracy, "Sync Accuracy", "1", "Low,High"); return true;
    case pin::kActiveWaves:
        // The "1=" makes the values start at 1, so the stored value is the wave count itself. Each
        // form offers no more than kWaves, the size of the per-wave arrays.
        listPin(p, &activeWaves, "# Active Waves", "1",
                kWaves == 4 ? "1=1,2,3,4" : "1=1,2,3,4,5,6,7,8");
        return true;
    case pin::kWaveQuality: listPin(p, &waveQuality, "Wave Quality", "1", "High=1"); return true;
    case pin::kFreqLimit:
        audioIn(p, &freqLimit, "Freq Limit (Hz)", "20000", "22050,100,22050,100");
        return true;
    case pin::kLimitSystem: listPin(p, &limitSystem, "Limit Freq System", "1", "OFF,A,B"); return true;
    case pin::kRemove: listPin(p, &removeFlag, "Remove Root>Limit? Wave2+", "0", "OFF,ON"); return true;
    // The entry order is part of the logic: linearPitchMode() treats values 1 and 2, Khz and Hz,
    // as linear and 0 as octaves.
    case pin::kPitchMode: listPin(p, &pitchMode, "Pitch Mode", "0", "Oct,Khz,Hz"); return true;
    case pin::kModAccuracy:
        listPin(p, &modAccuracy, "Pitch/Tuning Mod Accuracy", "1", "Low,High");
        return true;
    case pin::kHold: listPin(p, &holdList, "HOLD: On/Off", "0", "OFF,ON"); return true;
    case pin::kActive: listPin(p, &activeList, "Active", "0", "OFF,ON"); return true;
    case pin::kIncrementBuffer:
        // No signal plug: the host's buffer is the scratch for per-sample root increments.
        audioPin(p, &incrementBuffer, SE_DIR_PARAMETER, "", "");
        return true;
    // The link delivers an address as an integer, which render() casts to the table directory;
    // while it is 0 the module outputs silence.
    case pin::kLink: linkPin(p, &tableDirectory, "ZR_Osc_Link"); return true;
    default: break;
    }
    // kOutputs is 1 in the four-wave form, so only index 6 matches; in the eight-wave form indices
    // 6 to 13 do.
    if (index >= pin::kOutput0 && index < pin::kOutput0 + kOutputs) {
        const int k = index - pin::kOutput0;
        // Only with separate outputs does k also number a wave, which is what allows it to index
        // waveTexts.
        if constexpr (kSeparateOutputs)
            audioOut(p, &outputs[k], waveTexts(k).output.c_str(), k == 0 ? "10.0" : nullptr);
        else
            audioOut(p, &outputs[k], "Wave.Out");
        return true;
    }
    // Past this check the index lies in the five consecutive runs of kWaves pins, so the division
    // below yields 0 to 4 and the remainder a valid wave.
    if (index < pin::kWaveform0 || index >= pin::kActiveWaves) return false;
    // With four waves kWaveform0 is 7, so index 17 gives 10 / 4 = 2 and 10 % 4 = 2: the level
    // group and the third wave, "Level 3".
    const int group = (index - pin::kWaveform0) / kWaves;
    const int w = (index - pin::kWaveform0) % kWaves;
    const WaveTexts& t = waveTexts(w);
    switch (group) {
    case 0:
        listPin(p, &waveform[w], t.waveform.c_str(), "0",
                w == 0 ? waveform1List().c_str() : wavetables::directoryListText().c_str());
        return true;
    // The default value 255 names the last entry, 256 harmonics.
    case 1: listPin(p, &harmonicsList[w], t.harmonics.c_str(), "255", harmonicsListText().c_str()); return true;
    case 2: audioIn(p, &levelIn[w], t.level.c_str(), w == 0 ? "10.0" : nullptr); return true;
    // render() multiplies the root increment by ten to match this input's scale, so a setting of
    // 3.0 runs the wave at three times the root frequency.
    case 3: audioIn(p, &tuningIn[w], t.tuning.c_str(), t.tuningDefault.c_str()); return true;
    // Only group 4, phase or pulse width, can reach the default.
    default: audioIn(p, &phaseIn[w], t.phase.c_str(), "0"); return true;
    }
}

// What hosts and checks make of the pins (frame/module_traits.h): a wave's pins and its
// output form the group "Wave N".
bool Module::getPinTraits(int32_t index, frame::PinTraits* t) {
    using namespace frame;
    // Static because the traits receive c_str() pointers into these strings, which must outlive
    // the call.
    static const std::array<std::string, kWaves> groups = [] {
        std::array<std::string, kWaves> g;
        for (int i = 0; i < kWaves; ++i) g[static_cast<size_t>(i)] = "Wave " + std::to_string(i + 1);
        return g;
    }();
    switch (index) {
    case pin::kRootPitch: *t = setting(PinUnit::Volt, kKeyboardPitch); return true;
    case pin::kPitchRefB: *t = setting(PinUnit::Volt); return true;
    case pin::kDriftDepth: *t = setting(PinUnit::Volt, kLibraryWideDrive, nullptr, "the drift's random state"); return true;
    case pin::kSync: *t = sideChain(); return true;
    case pin::kFreqLimit: *t = setting(PinUnit::Hertz); return true;
    case pin::kPitchMode: *t = listSetting(kKeyboardPitchMode); return true;
    case pin::kActive: *t = listSetting(kBypass); return true;
    case pin::kIncrementBuffer:
    case pin::kLink: *t = noPort(); return true;
    case pin::kDriftRate:
    case pin::kSyncAccuracy:
    case pin::kActiveWaves:
    case pin::kWaveQuality:
    case pin::kLimitSystem:
    case pin::kRemove:
    case pin::kModAccuracy:
    case pin::kHold: *t = listSetting(); return true;
    default: break;
    }
    // In the mix the single output carries several waves, so it gets no group name.
    if (index >= pin::kOutput0 && index < pin::kOutput0 + kOutputs) {
        *t = output(kSeparateOutputs ? groups[static_cast<size_t>(index - pin::kOutput0)].c_str() : nullptr);
        return true;
    }
    if (index < pin::kWaveform0 || index >= pin::kActiveWaves) return false;
    // The same split as in getPinProperties; a change to the order of the per-wave pins has to be
    // made in both functions as well as in the pin namespace.
    const int group = (index - pin::kWaveform0) / kWaves;
    const int w = (index - pin::kWaveform0) % kWaves;
    const char* wave = groups[static_cast<size_t>(w)].c_str();
    if (group == 0)  // Wave 1's "Noise" seeds from the instance's slot among the live ones.
        *t = w == 0 ? listSetting(kLiveInstanceChoice, wave, "the noise seed") : listSetting(0, wave);
    else if (group == 1)
        *t = listSetting(0, wave);
    else if (group == 2)  // 10: the wave at full scale
        *t = setting(PinUnit::TensOfPercent, 0, wave);
    else if (group == 3)  // the frequency's ratio to the root
        *t = setting(PinUnit::Ratio, 0, wave);
    else
        *t = setting(PinUnit::Volt, 0, wave);
    return true;
}

bool Module::getModuleTraits(frame::ModuleTraits* t) {
    t->moduleClass = int32_t(frame::ModuleClass::Oscillator);
    return true;
}

}  // namespace multi_osc

const frame::Identity& frame::moduleIdentity() {
    // Static, and declared before identity, because identity stores the pointer from
    // about.c_str().
    static const std::string about = frame::aboutText(
        "Multi-Oscillator2_V2 with Independent Phase/Pulse Width", "Ver:3.01",
        {"This Oscillator allows you to alter the Pitch of every Wave/Voice relative to the 'Root Pitch'",
         "This allows timbres that are not possible with normal fixed 'harmonic generation'",
         "",
         "Root Pitch: Reference Pitch",
         "Tuning: Relative Pitch Scaling (ratio) for each Wave",
         "   1.0= Root : 0.5= -1 Octave: 2.0= +1 Octave/Harmonic: 3.0= +2 Harmonics etc",
         "Level: Wave/Voice level : Realtime Mod Accuracy",
         "Analogue Drift: Depth + Rate: Controls the depth and rate of Pitch drift",
         "   Pitch Drift is the slight detuning caused by component/heat variation in Analogue synths",
         "# Active Waves: Set the number of active Waves/Voices: Less active waves = lower CPU",
         "Wave Quality: Low/High: Wavetable Interpolation Off/On - Low=Reduced CPU use",
         "Sync Accuracy: High: (Recommended)",
         "Freq Limit: Defines the Frequency (Hz) above which the harmonics are removed",
         "   *Note: Wave1 Root Harmonic always sounds",
         "Limit Freq System: OFF/A/B:",
         "   OFF: Frequencies can go beyond Nyquist causing foldback frequencies/wierd FX etc",
         "Pitch/Tuning Mod Accuracy: High: Realtime Modulation  Low: Block Accurate",
         "HOLD: When ON the output of the oscillator freezes - can be useful for LFO use etc",
         "Active: Off,On ( When not used, set to Off to save CPU )"});
    // Both forms share the about text but need their own id and name, so that a host can tell them
    // apart; kSeparateOutputs selects the pair.
    static const Identity identity{
        multi_osc::kSeparateOutputs ? "ZR_Multi_Out_Osc2_V2_8" : "ZR_Multi_Osc2_V2_4",
        multi_osc::kSeparateOutputs ? "Multi_Out_Osc8_V2_Pulse_ZR2008" : "Multi_Osc4_V2_Pulse_ZR2008",
        about.c_str(), kDefaultFlags};
    return identity;
}

// One class serves both forms: the wave count is a compile-time constant, so a given build creates
// only one of them.
SEModule_base* frame::createModule(SEHostCallback hostCallback, void* reserved) {
    return frame::create<multi_osc::Module>(hostCallback, reserved);
}
