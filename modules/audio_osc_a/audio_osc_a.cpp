#include "modules/audio_osc_a/audio_osc_a.h"

#include <algorithm>
#include <string>

#include "frame/about_text.h"
#include "frame/identity.h"
#include "frame/pin_declaration.h"
#include "pitch/pitch_tables.h"

namespace osc_a {

namespace {

const char* const kWaveforms =
    "Sine,Saw,Ramp,Soft Ramp,Peak Ramp,Square,Triangle,Peak,Octava,Cluster1,Cluster2";
const char* const kWaveModes =
    "Single,Dual A+B,Dual A-B,Dual Mix,Dual Width A+B,Dual Width A-B,Ring Width,Ring Width +A,"
    "PhaseDistort,PhaseDist Ext";

// "1,2,...,256": five tabs before each of 10, 20, ..., 250 and five after 256; index n is
// n + 1 harmonics.
std::string harmonicsListText() {
    std::string text;
    for (int n = 1; n <= 256; ++n) {
        if (n > 1) text += ',';
        if (n % 10 == 0) text += "\t\t\t\t\t";
        text += std::to_string(n);
    }
    return text + "\t\t\t\t\t";
}

const char* harmonicsList() {
    static const std::string text = harmonicsListText();
    return text.c_str();
}

}  // namespace

Module::Module(SEHostCallback hostCallback, void* reserved)
    : frame::ModuleFrame(hostCallback, reserved) {}

void Module::open() {
    SEModule_base::open();
    outputPin = getPin(kWaveOut);
    blockSize = getBlockSize();
    const float sampleRate = getSampleRate();
    pitch::setSampleRate(sampleRate);  // octaveBase and the "Khz"/"Hz" factors
    bank::buildSineTable();            // once per process; the bank is filled from it
    if (sampleRate != pitch::tableSampleRate) {
        pitch::tableSampleRate = sampleRate;
        pitch::buildPitchFrequencyTable();
        pitch::buildPitchTables();
    }
    // The bank is acquired at every open, not only when the rate changes: the blocks belong
    // to this instance's host, which reports them existing (so nothing is refilled) when
    // another instance or an earlier open filled them.
    bank::acquireHarmonicBank(*this, waveBank);
    tableA = tableB = waveBank.tables[0];
    previousSync = -1.0f;
    phase = 0.0;
    linearFactor = 0.0f;
    // Silent until "Active" reports; its status change transmits the output status.
    setProcessFunction(&Module::processSilence);
    sleepCountdown = blockSize;
}

bool Module::getPinProperties(int32_t index, SEPinProperties* p) {
    using namespace frame;
    switch (index) {
    case kPitch: audioIn(p, &pitchIn, "Pitch", "5.000"); return true;
    case kModulation: audioIn(p, &modulationIn, "Phase/Mix/Width/Depth +/-10", "0.0"); return true;
    case kSync: audioIn(p, &syncIn, "Sync", "0.0"); return true;
    case kWaveOut: audioOut(p, &waveOut, "Wave.Out"); return true;
    case kWaveformA: listPin(p, &waveformA, "Waveform A", "0", kWaveforms); return true;
    case kWaveformB: listPin(p, &waveformB, "Waveform B", "0", kWaveforms); return true;
    case kHarmonicsA: listPin(p, &harmonicsAIndex, "Harmonics A", "255", harmonicsList()); return true;
    case kHarmonicsB: listPin(p, &harmonicsBIndex, "Harmonics B", "255", harmonicsList()); return true;
    case kWaveMode: listPin(p, &waveMode, "Wave Mode", "0", kWaveModes); return true;
    case kFreqLimit:
        audioIn(p, &freqLimitIn, "Freq Limit (Hz)", "20000", "22050,100,22050,100");
        return true;
    case kLimitFreq: listPin(p, &limitFreq, "Limit Freq?", "1", "OFF,ON"); return true;
    case kPitchMode: listPin(p, &pitchMode, "Pitch Mode", "0", "Oct,Khz,Hz"); return true;
    case kPitchModAccuracy: listPin(p, &pitchModAccuracy, "PitchMod Accuracy", "1", "Low,High"); return true;
    case kSyncAccuracy: listPin(p, &syncAccuracy, "Sync Accuracy", "1", "Low,High"); return true;
    case kHold: listPin(p, &hold, "HOLD: On/Off", "0", "OFF,ON"); return true;
    case kActive: listPin(p, &active, "Active", "0", "OFF,ON"); return true;
    default: return false;
    }
}

void Module::recomputeStaticIncrement() {
    const float p = getPin(kPitch)->getValue();
    if (pitchMode == pitch::kOct) {
        staticIncrement = pitch::octaveIncrement<pitch::Rounding::Nearest>(p);
        return;  // linearFactor keeps its value
    }
    linearFactor = pitchMode == pitch::kKhz ? pitch::kiloHertzFactor : pitch::hertzFactor;
    staticIncrement = static_cast<double>(p) * linearFactor;
}

// List values arrive within their lists; an index outside them is folded to "Sine" rather
// than read past the bank.
void Module::selectTable(WaveTable& slot, int16_t waveform) {
    slot = waveform >= 0 && waveform < bank::kWaveforms ? waveBank.tables[waveform]
                                                        : waveBank.tables[0];
}

void Module::onInputStatusChange(SEPin* pin) {
    const bool streaming = pin->isStreaming();
    switch (pin->getPinID()) {
    case kPitch:
        pitchStreaming = streaming;
        recomputeStaticIncrement();
        break;
    case kModulation:
        modStreaming = streaming;
        if (!streaming) modValue = pin->getValue();
        break;
    case kSync:
        syncStreaming = streaming;
        if (!streaming) {
            const float v = pin->getValue();
            if (previousSync <= 0.0f && v > 0.0f) phase = 0.0;
            previousSync = v;
        }
        break;
    case kWaveformA: selectTable(tableA, waveformA); break;
    case kWaveformB: selectTable(tableB, waveformB); break;
    case kHarmonicsA: harmonicsA = std::clamp<int32_t>(harmonicsAIndex + 1, 1, 256); break;
    case kHarmonicsB: harmonicsB = std::clamp<int32_t>(harmonicsBIndex + 1, 1, 256); break;
    case kFreqLimit: {
        // Panel hertz: a tenth in the sample value. At least 1 Hz (a NaN gives 1 as well).
        const float hz = 10.0f * pin->getValue();
        limitHz = hz > 1.0f ? hz : 1.0f;
        break;
    }
    case kPitchMode: recomputeStaticIncrement(); break;
    case kHold:
        if (hold != 0 || active == 0) {
            setProcessFunction(&Module::processHold);
            sleepCountdown = blockSize;
            transmitOutputStatus(SE_STATUS_ONE_OFF);
        } else {
            transmitOutputStatus(SE_STATUS_STREAMING);
        }
        break;
    case kActive:
        if (active != 0) {
            // While hold is on the held process stays and asks to sleep, so the output is
            // reported static, not streaming; it streams when hold goes off.
            transmitOutputStatus(hold != 0 ? SE_STATUS_ONE_OFF : SE_STATUS_STREAMING);
        } else {
            setProcessFunction(&Module::processSilence);
            sleepCountdown = blockSize;
            transmitOutputStatus(SE_STATUS_ONE_OFF);
        }
        break;
    default: break;
    }
    if (hold != 0 || active == 0) return;  // the hold or silence process stays
    selectRenderLoop();
}

void Module::processHold(int32_t start, int32_t count) {
    countDownToSleep(count);
    // The last sample before this call: in this block, or the last of the previous block.
    const float held = waveOut[start > 0 ? start - 1 : blockSize - 1];
    std::fill(waveOut + start, waveOut + start + count, held);
}

void Module::processSilence(int32_t start, int32_t count) {
    countDownToSleep(count);
    std::fill(waveOut + start, waveOut + start + count, 0.0f);
}

}  // namespace osc_a

const frame::Identity& frame::moduleIdentity() {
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

SEModule_base* frame::createModule(SEHostCallback hostCallback, void* reserved) {
    return frame::create<osc_a::Module>(hostCallback, reserved);
}
