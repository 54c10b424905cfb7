// Open, the input-status changes and the choice of render loop of the oscillator.
#include "modules/audio_osc_a/audio_osc_a.h"

#include <algorithm>

#include "pitch/pitch_tables.h"

namespace osc_a {

Module::Module(SEHostCallback hostCallback, void* reserved)
    : frame::ModuleFrame(hostCallback, reserved) {}

void Module::open() {
    ModuleFrame::open();
    outputPin = getPin(kWaveOut);
    pitchTables = &pitch::tablesFor(getSampleRate());
    bank::buildSineTable();  // once per process; the bank is filled from it
    // The bank is acquired at every open, not only when the rate changes: the blocks belong
    // to this instance's host, which reports them existing (so nothing is refilled) when
    // another instance or an earlier open filled them.
    bank::acquireHarmonicBank(*this, waveBank);
    tableA = tableB = waveBank.tables[0];
    previousSync = -1.0f;
    phase = 0.0;
    linearFactor = 0.0f;
    // Silent until "Active" reports; its status change transmits the output status.
    setStaticProcessFunction<&Module::processSilence>();
}

void Module::recomputeStaticIncrement() {
    const float p = getPin(kPitch)->getValue();
    if (pitchMode == pitch::kOct) {
        staticIncrement = pitch::octaveIncrement<pitch::Rounding::Nearest>(*pitchTables, p);
        return;  // linearFactor keeps its value
    }
    linearFactor = pitch::linearFactor(*pitchTables, pitchMode);
    staticIncrement = static_cast<double>(p) * linearFactor;
}

// List values arrive within their lists; an index outside them is folded to "Sine" rather
// than read past the bank.
void Module::selectTable(WaveTable& slot, int16_t waveform) {
    slot = waveform >= 0 && waveform < wavetables::kWaveforms ? waveBank.tables[waveform]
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
            setStaticProcessFunction<&Module::processHold>();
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
            setStaticProcessFunction<&Module::processSilence>();
            transmitOutputStatus(SE_STATUS_ONE_OFF);
        }
        break;
    default: break;
    }
    if (hold != 0 || active == 0) return;  // the hold or silence process stays
    selectRenderLoop();
}

void Module::selectRenderLoop() {
    const bool perSample = pitchModAccuracy != 0 && pitchStreaming;
    const int pitchClass = !perSample ? 0 : pitchMode == pitch::kOct ? 2 : 1;
    // List values arrive within the list; anything else is folded to "Single".
    const int mode = waveMode >= 0 && waveMode <= kWaveModeLoops ? waveMode : 0;
    if (!syncStreaming) {
        setProcessEntry(loopEntryFor(mode, pitchClass));
        return;
    }
    renderLoop = loopFor(mode, pitchClass);
    if (syncAccuracy == 0) setProcessFunction<&Module::sync<SyncKind::Reset>>();
    else if (pitchMode == pitch::kOct) setProcessFunction<&Module::sync<SyncKind::Octave>>();
    else setProcessFunction<&Module::sync<SyncKind::Linear>>();
}

}  // namespace osc_a
