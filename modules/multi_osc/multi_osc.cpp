// Open, the input-status changes, the render-path choice, the output statuses and the two
// static-output process functions of the multi-oscillator; its identity.
#include "modules/multi_osc/multi_osc.h"

#include <algorithm>
#include <string>

#include "frame/about_text.h"
#include "frame/identity.h"
#include "modules/multi_osc/row_choice.h"
#include "pitch/pitch_tables.h"

namespace multi_osc {

Module::Module(SEHostCallback hostCallback, void* reserved)
    : frame::ModuleFrame(hostCallback, reserved) {
    std::fill(std::begin(maxHarmonics), std::end(maxHarmonics), kMaxHarmonics);
}

void Module::open() {
    SEModule_base::open();
    blockSize = getBlockSize();
    sampleRate = getSampleRate();
    drift.open(sampleRate, blockSize);
    pitch::setSampleRate(sampleRate);
    if (sampleRate != pitch::tableSampleRate) {
        pitch::tableSampleRate = sampleRate;
        pitch::buildPitchFrequencyTable();
        pitch::buildPitchTables();
    }
    for (int k = 0; k < kOutputs; ++k) outputPins[k] = getPin(pin::kOutput0 + k);
    outputPin = outputPins[0];
    previousSync = -1.0f;
    std::fill(std::begin(phase), std::end(phase), 0.0);
    noise.accumulator = 0;
    linearFactor = 0.0f;
    activeWaves = 1;
    // Before the first output status refresh: a block of zeros into every output whose wave
    // is inaudible from the start, so that no output ever shows what the host left in it.
    // (The refresh at the first "# Active Waves" status normally sets every counter anyway.)
    std::fill(std::begin(flushCounter), std::end(flushCounter), blockSize);
    linkConnected = isPinConnected(pin::kLink);
}

int Module::waveCount() const {
    // The list gives 1..kWaves; a value from outside it is held inside.
    return std::clamp<int>(activeWaves, 1, kWaves);
}

void Module::updateRootIncrement(float p) {
    if (pitchMode == pitch::kKhz) {
        linearFactor = pitch::kiloHertzFactor;
    } else if (pitchMode == pitch::kHz) {
        linearFactor = pitch::hertzFactor;
    } else {
        // "Oct", and any value from outside the list.
        rootIncrement = pitch::octaveIncrement<pitch::Rounding::Nearest>(p);
        return;
    }
    rootIncrement = static_cast<double>(p) * linearFactor;
}

void Module::onInputStatusChange(SEPin* p) {
    // Without a table provider the module never renders and never reports.
    if (!linkConnected) return;
    const int32_t id = p->getPinID();
    const bool streaming = p->isStreaming();

    if (id >= pin::kHarmonics0 && id < pin::kHarmonics0 + kWaves) {
        const int w = id - pin::kHarmonics0;
        maxHarmonics[w] = maxHarmonicsOf(harmonicsList[w]);
        return;
    }
    if (id >= pin::kLevel0 && id < pin::kLevel0 + kWaves) {
        const int w = id - pin::kLevel0;
        levelValue[w] = streaming ? 1.0f : p->getValue();
        if constexpr (kSeparateOutputs) levelStatusStep(w);
        return;  // a level change does not choose the path again
    }
    if (id >= pin::kWaveform0 && id < pin::kWaveform0 + kWaves) return;  // read per call
    if (id >= pin::kTuning0 && id < pin::kTuning0 + kWaves) {
        tuningStreaming[id - pin::kTuning0] = streaming;
    } else if (id >= pin::kPhase0 && id < pin::kPhase0 + kWaves) {
        phaseStreaming[id - pin::kPhase0] = streaming;
    } else {
        switch (id) {
        case pin::kRootPitch:
            rootStreaming = streaming;
            updateRootIncrement(p->getValue());
            break;
        case pin::kPitchMode: updateRootIncrement(getPin(pin::kRootPitch)->getValue()); break;
        case pin::kDriftDepth: drift.setDepth(streaming, p->getValue()); return;
        case pin::kDriftRate: drift.setRate(driftRateList, sampleRate, blockSize); return;
        case pin::kSync:
            if (streaming) {
                previousSync = -1.0f;  // a first positive sample counts as a rising edge
                syncStreaming = true;
            } else {
                // Static: a rise from 0 or below to above 0 restarts every wave once.
                const float v = p->getValue();
                syncStreaming = false;
                if (previousSync <= 0.0f && v > 0.0f) std::fill(std::begin(phase), std::end(phase), 0.0);
                previousSync = v;
            }
            break;
        case pin::kFreqLimit: limitHz = limitHzOf(p->getValue()); return;
        case pin::kHold: holdStep(); break;
        case pin::kActive: activeStep(); break;
        case pin::kActiveWaves:
            if constexpr (kSeparateOutputs) outputStatusRefresh();
            break;
        default: break;  // the other lists, the outputs, the scratch and the link
        }
    }
    choosePath();
}

void Module::transmitModuleStatus(int32_t status) {
    if constexpr (kSeparateOutputs)
        outputStatusRefresh();
    else
        transmitOutputStatus(status);
}

void Module::holdStep() {
    int32_t status = SE_STATUS_STREAMING;
    if (holdOn() || !moduleActive) {
        setProcessFunction(&Module::processHold);
        sleepCountdown = blockSize;
        status = SE_STATUS_ONE_OFF;
    }
    transmitModuleStatus(status);
}

void Module::activeStep() {
    moduleActive = activeList != 0;
    int32_t status = holdOn() ? SE_STATUS_ONE_OFF : SE_STATUS_STREAMING;
    if (!moduleActive) {
        std::fill(std::begin(phase), std::end(phase), 0.0);
        setProcessFunction(&Module::processSilence);
        drift.counter = drift.period;  // the first call after switching on draws a target
        sleepCountdown = blockSize;
        status = SE_STATUS_ONE_OFF;
    }
    transmitModuleStatus(status);
}

void Module::outputStatusRefresh() {
    if constexpr (!kSeparateOutputs) return;
    const int32_t st = !holdOn() && moduleActive ? SE_STATUS_STREAMING : SE_STATUS_ONE_OFF;
    const int waves = waveCount();
    const int32_t now = SampleClock();
    for (int w = 0; w < waves; ++w) {
        if (levelValue[w] != 0.0f) {
            outputPins[w]->transmitStatus(now, st);
            flushCounter[w] = blockSize;
        } else {
            outputPins[w]->transmitStatus(now, SE_STATUS_ONE_OFF);
        }
    }
    // Outputs of the waves above the active count (all of them while off) hold zeros.
    // The zeros go in from the refresh's own position: the samples before it in this block
    // are already rendered and belong to the time before the status change. The rest of the
    // buffer is zeroed at the next block's start (by the render, which skips these outputs;
    // processHold and processSilence repeat or write zeros themselves).
    const int32_t from = currentBufferOffset();
    for (int k = moduleActive ? waves : 0; k < kOutputs; ++k) {
        outputPins[k]->transmitStatus(now, SE_STATUS_ONE_OFF);
        std::fill(outputs[k] + from, outputs[k] + blockSize, 0.0f);
        flushCounter[k] = -1;
        zeroAtBlockStart[k] = from > 0;
    }
}

void Module::levelStatusStep(int w) {
    if constexpr (!kSeparateOutputs) return;
    if (holdOn() || !moduleActive) return;
    if (levelValue[w] == 0.0f) {
        outputPins[w]->transmitStatus(SampleClock(), SE_STATUS_ONE_OFF);
    } else if (w < waveCount()) {
        outputPins[w]->transmitStatus(SampleClock(), SE_STATUS_STREAMING);
        flushCounter[w] = blockSize;
    }
}

void Module::choosePath() {
    if (holdOn() || !moduleActive) return;  // the static-output process function stays
    const int waves = waveCount();
    streamingPitchCount = rootStreaming ? 1 : 0;
    streamingPhaseCount = 0;
    for (int w = 0; w < waves; ++w) {
        if (levelValue[w] == 0.0f) continue;
        streamingPitchCount += tuningStreaming[w] ? 1 : 0;
        streamingPhaseCount += phaseStreaming[w] ? 1 : 0;
    }
    RenderFunction r = renderBlockRate;
    // "High" is 1; like "Sync Accuracy", any nonzero value from outside the list reads as "High".
    if (modAccuracy != 0 && streamingPitchCount > 0)
        r = streamingPhaseCount > 0 ? renderPerSampleAll : renderPerSamplePitch;
    if (syncStreaming) {
        renderLoop = r;
        if (syncAccuracy == 0)
            setProcessFunction(syncReset);
        else
            setProcessFunction(linearPitchMode() ? syncLinear : syncOctave);
    } else {
        setProcessFunction(r);
    }
}

// The static-output functions run the frame's countdown first. Once it is used up every call
// asks to sleep again, and the stretch is still written: a call after the countdown comes only
// when the host has woken the module with a status change, and returning without writing
// would leave that stretch holding an older block's samples.
void Module::processSilence(int32_t bufferOffset, int32_t sampleFrames) {
    countDownToSleep(sampleFrames);
    for (float* out : outputs) std::fill(out + bufferOffset, out + bufferOffset + sampleFrames, 0.0f);
}

void Module::processHold(int32_t bufferOffset, int32_t sampleFrames) {
    countDownToSleep(sampleFrames);
    for (float* out : outputs) {
        // The sample before the stretch; at offset 0, the previous block's last sample.
        const float held = out[bufferOffset > 0 ? bufferOffset - 1 : blockSize - 1];
        std::fill(out + bufferOffset, out + bufferOffset + sampleFrames, held);
    }
}

}  // namespace multi_osc

const frame::Identity& frame::moduleIdentity() {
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
    static const Identity identity{
        multi_osc::kSeparateOutputs ? "ZR_Multi_Out_Osc2_V2_8" : "ZR_Multi_Osc2_V2_4",
        multi_osc::kSeparateOutputs ? "Multi_Out_Osc8_V2_Pulse_ZR2008" : "Multi_Osc4_V2_Pulse_ZR2008",
        about.c_str(), kDefaultFlags};
    return identity;
}

SEModule_base* frame::createModule(SEHostCallback hostCallback, void* reserved) {
    return frame::create<multi_osc::Module>(hostCallback, reserved);
}
