// Open, the input-status changes, the render-path choice and the output statuses of the
// multi-oscillator.
#include "modules/multi_osc/multi_osc.h"

#include <algorithm>

#include "modules/multi_osc/row_choice.h"
#include "pitch/pitch_tables.h"

namespace multi_osc {

Module::Module(SEHostCallback hostCallback, void* reserved)
    : frame::ModuleFrame(hostCallback, reserved) {
    std::fill(std::begin(maxHarmonics), std::end(maxHarmonics), kMaxHarmonics);
}

void Module::open() {
    ModuleFrame::open();
    sampleRate = getSampleRate();
    drift.open(sampleRate, blockSize);
    pitchTables = &pitch::tablesFor(sampleRate);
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
        linearFactor = pitchTables->kiloHertzFactor;
    } else if (pitchMode == pitch::kHz) {
        linearFactor = pitchTables->hertzFactor;
    } else {
        // "Oct", and any value from outside the list.
        rootIncrement = pitch::octaveIncrement<pitch::Rounding::Nearest>(*pitchTables, p);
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
        setStaticProcessFunction<&Module::processHold>();
        status = SE_STATUS_ONE_OFF;
    }
    transmitModuleStatus(status);
}

void Module::activeStep() {
    moduleActive = activeList != 0;
    int32_t status = holdOn() ? SE_STATUS_ONE_OFF : SE_STATUS_STREAMING;
    if (!moduleActive) {
        std::fill(std::begin(phase), std::end(phase), 0.0);
        setStaticProcessFunction<&Module::processSilence>();
        drift.counter = drift.period;  // the first call after switching on draws a target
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
            setProcessFunction<syncReset>();
        else if (linearPitchMode())
            setProcessFunction<syncLinear>();
        else
            setProcessFunction<syncOctave>();
    } else {
        setProcessEntry(entryAmong<renderBlockRate, renderPerSamplePitch, renderPerSampleAll>(r));
    }
}

}  // namespace multi_osc
