// The pin table of both forms; indices come from the wave count (layout.h).
#include <array>
#include <cstddef>
#include <string>

#include "frame/pin_declaration.h"
#include "modules/multi_osc/multi_osc.h"

namespace multi_osc {

namespace {

// List values count from 0 in the order of the text, so "Sine" is 0 and "Cluster2" is 10. The
// pulse forms repeat that order without the sine, which puts each one 10 above its plain form:
// "Saw" is 1 and "Pulse:Saw" 11, "Cluster2" is 10 and "Pulse:Cluster2" 20. An entry inserted in
// the middle would shift the values after it.
constexpr const char* kWaveformList =
    "Sine,Saw,Ramp,Soft Ramp,Peak Ramp,Square,Triangle,Peak,Octava,Cluster1,Cluster2,"
    "Pulse:Saw,Pulse:Ramp,Pulse:Soft Ramp,Pulse:Peak Ramp,Pulse:Square,Pulse:Triangle,"
    "Pulse:Peak,Pulse:Octava,Pulse:Cluster1,Pulse:Cluster2";

const std::string& waveform1List() {
    // The explicit value keeps the noise at 255 however many waveforms stand before it; plain
    // counting would give it 21 here.
    static const std::string text = std::string(kWaveformList) + ",Noise=255";
    return text;
}

// "1,2,...,256": list value v names the entry v + 1.
const std::string& harmonicsListText() {
    // Built on the first call and constant from then on, so the c_str() pointer handed to listPin
    // stays valid after getPinProperties returns.
    static const std::string text = [] {
        std::string t = "1";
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
    std::string waveform, harmonics, level, tuning, phase, tuningDefault, output;
};
const WaveTexts& waveTexts(int w) {
    static const std::array<WaveTexts, kWaves> texts = [] {
        std::array<WaveTexts, kWaves> t;
        for (int i = 0; i < kWaves; ++i) {
            const std::string n = std::to_string(i + 1);
            // Filled by position in the member order of WaveTexts. All members are strings, so a
            // swapped pair would still compile and only show up as a wrong name or default.
            t[i] = {"Waveform " + n, "Harmonics " + n, "Level " + n, "Tuning " + n,
                    "Phase/PW " + n, n + ".0", "Wave Out " + n};
        }
        return t;
    }();
    return texts[static_cast<size_t>(w)];
}

}  // namespace

// Answers in three stages: pins with a constant of their own, then the outputs, then the five
// per-wave groups by arithmetic. The addresses passed on are those of this instance's members,
// which the status handling reads later.
bool Module::getPinProperties(int32_t index, SEPinProperties* p) {
    using namespace frame;
    switch (index) {
    case pin::kRootPitch: audioIn(p, &rootPitch, "Root Pitch", "5.000"); return true;
    case pin::kPitchRefB: audioIn(p, &pitchRefB, "Pitch Ref (System B)", "5.000"); return true;
    case pin::kDriftDepth: audioIn(p, &driftDepth, "Analogue Drift Depth", "0.0"); return true;
    case pin::kDriftRate:
        listPin(p, &driftRateList, "Analogue Drift Rate(s)", "10",
                "1/100,1/50,1/25,1/10,1/5,1/3,1/2,1,2,3,4,6,10,20,40");
        return true;
    case pin::kSync: audioIn(p, &syncIn, "Sync", "0.0"); return true;
    case pin::kSyncAccuracy: listPin(p, &syncAccuracy, "Sync Accuracy", "1", "Low,High"); return true;
    case pin::kActiveWaves:
        listPin(p, &activeWaves, "# Active Waves", "1",
                kWaves == 4 ? "1=1,2,3,4" : "1=1,2,3,4,5,6,7,8");
        return true;
    case pin::kWaveQuality: listPin(p, &waveQuality, "Wave Quality", "1", "High=1"); return true;
    case pin::kFreqLimit:
        audioIn(p, &freqLimit, "Freq Limit (Hz)", "20000", "22050,100,22050,100");
        return true;
    case pin::kLimitSystem: listPin(p, &limitSystem, "Limit Freq System", "1", "OFF,A,B"); return true;
    case pin::kRemove: listPin(p, &removeFlag, "Remove Root>Limit? Wave2+", "0", "OFF,ON"); return true;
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
    case pin::kLink: linkPin(p, &tableDirectory, "ZR_Osc_Link"); return true;
    default: break;
    }
    if (index >= pin::kOutput0 && index < pin::kOutput0 + kOutputs) {
        const int k = index - pin::kOutput0;
        if constexpr (kSeparateOutputs)
            audioOut(p, &outputs[k], waveTexts(k).output.c_str(), k == 0 ? "10.0" : nullptr);
        else
            audioOut(p, &outputs[k], "Wave.Out");
        return true;
    }
    // The stages above have taken the pins below kWaveform0 and from kActiveWaves to kLink, so
    // only an index outside the table fails here, such as -1 or kCount.
    if (index < pin::kWaveform0 || index >= pin::kActiveWaves) return false;
    // The groups lie one after another with kWaves pins each. With four waves, index 20 gives (20
    // - 7) / 4 = 3 and remainder 1: the tuning of wave 2, whose default is "2.0".
    const int group = (index - pin::kWaveform0) / kWaves;
    const int w = (index - pin::kWaveform0) % kWaves;
    const WaveTexts& t = waveTexts(w);
    switch (group) {
    case 0:
        listPin(p, &waveform[w], t.waveform.c_str(), "0",
                w == 0 ? waveform1List().c_str() : kWaveformList);
        return true;
    case 1: listPin(p, &harmonicsList[w], t.harmonics.c_str(), "255", harmonicsListText().c_str()); return true;
    case 2: audioIn(p, &levelIn[w], t.level.c_str(), w == 0 ? "10.0" : nullptr); return true;
    case 3: audioIn(p, &tuningIn[w], t.tuning.c_str(), t.tuningDefault.c_str()); return true;
    default: audioIn(p, &phaseIn[w], t.phase.c_str(), "0"); return true;
    }
}

}  // namespace multi_osc
