// The process functions of the multi-oscillator: the three render routines with the per-sample
// root increments, the sync process functions, silence and hold.
#include <algorithm>

#include "modules/multi_osc/multi_osc.h"
#include "modules/multi_osc/render_kernels.h"
#include "modules/multi_osc/row_choice.h"
#include "pitch/pitch_tables.h"

namespace multi_osc {

using pitch::Rounding;

double Module::callIncrement(int32_t offset, float driftFactor) const {
    double c = rootIncrement;
    if (rootStreaming) {
        const float p = rootPitch[offset];
        c = linearPitchMode() ? static_cast<double>(p) * linearFactor
                              : pitch::octaveIncrement<Rounding::Nearest>(*pitchTables, p);
    }
    return c * driftFactor;
}

void Module::fillIncrementBuffer(int32_t start, int32_t count, float driftFactor) {
    // Root increments in table units: 512 per cycle, times ten for the tuning's scale.
    const double scale = static_cast<float>(static_cast<double>(driftFactor) * 10.0 * 512.0);
    const float* p = rootPitch + start;
    float* out = incrementBuffer + start;
    if (linearPitchMode()) {
        const double factor = linearFactor;
        for (int32_t n = 0; n < count; ++n)
            out[n] = static_cast<float>(static_cast<double>(p[n]) * factor * scale);
    } else {
        for (int32_t n = 0; n < count; ++n)
            out[n] = static_cast<float>(pitch::octaveIncrement<Rounding::Floor>(*pitchTables, p[n]) * scale);
    }
}

void Module::silenceOutputs(int32_t offset, int32_t count) {
    for (float* out : outputs) writeSilence(out, offset, count);
}

// The wave classes as the dispatch below uses them.
namespace {
enum Kind : int { kPlain = 0, kPulse = 1, kNoise = 2 };
}

template <Routine R, bool Add>
void Module::renderWaveInto(int w, int kind, const float* table, double c10, float* out,
                            int32_t offset, int32_t count) {
    using namespace kernel;
    const float* level = levelIn[w] + offset;
    const float* pw = phaseIn[w] + offset;
    if (kind == kNoise) {
        noiseWave<Add>(noise, level, out, count);  // the phase stays where it is
        return;
    }
    const double p0 = pw[0];
    if constexpr (R == Routine::BlockRate) {
        const double inc = c10 * tuningIn[w][offset];  // cycles per sample, fixed for the call
        if (!phaseStreaming[w]) {
            const uint32_t step = phaseWord(inc);
            if (kind == kPlain) {
                const uint32_t a = fixedPlain<Add>(table, phaseWord(phase[w] + p0), step, level, out, count);
                phase[w] = wordPhase(a) - p0;
            } else {
                const uint32_t a = fixedPulse<Add>(table, phaseWord(phase[w]), phaseWord(p0), step, level,
                                                   out, count);
                phase[w] = wordPhase(a);
            }
        } else {
            // 512 (x + PW) = 512 x + 512 PW exactly: scaling by 2^9 commutes with rounding.
            const ConstantStep step{512.0 * inc};
            const double y = kind == kPlain
                ? floatWave<Form::PlainStreaming, Add>(table, 512.0 * phase[w], pw, step, level, out, count)
                : floatWave<Form::Pulse, Add>(table, 512.0 * phase[w], pw, step, level, out, count);
            phase[w] = wrapPhase(y / 512.0);
        }
    } else {
        const PerSampleStep step{incrementBuffer + offset, tuningIn[w] + offset};
        const bool offsetStreams = R == Routine::PerSampleAll && phaseStreaming[w];
        if (kind == kPlain && !offsetStreams) {
            const double y = floatWave<Form::PlainFolded, Add>(table, 512.0 * (phase[w] + p0), pw, step,
                                                              level, out, count);
            phase[w] = wrapPhase(y / 512.0 - p0);
        } else {
            const double y = kind == kPlain
                ? floatWave<Form::PlainStreaming, Add>(table, 512.0 * phase[w], pw, step, level, out, count)
                : floatWave<Form::Pulse, Add>(table, 512.0 * phase[w], pw, step, level, out, count);
            phase[w] = wrapPhase(y / 512.0);
        }
    }
}

template <Routine R>
void Module::renderWave(int w, const float* const* directory, double referenceHz, double c10,
                        int32_t offset, int32_t count) {
    const int wave = w + 1;
    // Wave 1 (and every wave of the eight-output form) writes; waves 2.. of the mix add.
    const bool add = !kSeparateOutputs && w > 0;
    float* out = outputs[kSeparateOutputs ? w : 0] + offset;
    const int h = harmonicCount(wave, limitSystemOf(limitSystem), removeFlag != 0, referenceHz,
                                tuningIn[w][offset], limitHz, maxHarmonics[w]);
    const TableChoice choice = h > 0 ? chooseTable(directory, waveform[w], wave, h)
                                     : TableChoice{WaveClass::Silent, nullptr};
    if (choice.waveClass == WaveClass::Silent) {
        // A removed wave, or one that reads nothing: the mix skips it, a wave that writes
        // (its own output, or wave 1 clearing the mix) writes zeros. The phase stays.
        if (!add) std::fill(out, out + count, 0.0f);
        return;
    }
    const int kind = choice.waveClass == WaveClass::Plain ? kPlain
                   : choice.waveClass == WaveClass::Pulse ? kPulse : kNoise;
    if (add)
        renderWaveInto<R, true>(w, kind, choice.table, c10, out, offset, count);
    else
        renderWaveInto<R, false>(w, kind, choice.table, c10, out, offset, count);
}

template <Routine R>
void Module::render(int32_t offset, int32_t count) {
    const auto* directory = reinterpret_cast<const float* const*>(tableDirectory);
    if (directory == nullptr) {
        // A wired link that carries no directory yet: silence, and nothing is read.
        silenceOutputs(offset, count);
        return;
    }
    const float driftFactor = drift.active != 0.0f ? drift.advance(driftDepth[offset], count) : 1.0f;
    double c10 = 0.0;
    if constexpr (R == Routine::BlockRate)
        c10 = 10.0 * callIncrement(offset, driftFactor);
    else
        fillIncrementBuffer(offset, count, driftFactor);
    noise.start(seedSlot.seed());

    // The reference frequency of the limit, from the first sample of the call.
    const LimitSystem system = limitSystemOf(limitSystem);
    double referenceHz = 0.0;
    if (system != LimitSystem::Off)
        referenceHz = pitch::limitFrequency(system == LimitSystem::A ? rootPitch[offset] : pitchRefB[offset],
                                            pitchMode);

    const int waves = waveCount();
    for (int w = 0; w < waves; ++w) {
        if (w > 0 && levelValue[w] == 0.0f) {
            // Inaudible: the mix skips it; a separate output first receives zeros for as long
            // as its flush counter lasts (the wave renders with its zero level).
            if constexpr (!kSeparateOutputs) continue;
            if (flushCounter[w] < 0) continue;
            flushCounter[w] -= count;
        }
        renderWave<R>(w, directory, referenceHz, c10, offset, count);
    }
    if constexpr (kSeparateOutputs) {
        // Outputs above the active count that a status refresh in mid-block zeroed only from
        // its position on are zeroed whole at the next block's start (see outputStatusRefresh).
        if (offset == 0)
            for (int k = waves; k < kOutputs; ++k)
                if (zeroAtBlockStart[k]) {
                    std::fill(outputs[k], outputs[k] + blockSize, 0.0f);
                    zeroAtBlockStart[k] = false;
                }
    }
}

template <SyncKind K>
void Module::resetPhases(int32_t at, float prev, float cur) {
    double value = 0.0;
    if constexpr (K != SyncKind::Reset) {
        // The part of the sample interval after the zero crossing of the line prev..cur; in
        // (0, 1] for finite samples, and held there for infinite ones (inf/inf is NaN).
        double fraction = static_cast<double>(cur) / (static_cast<double>(cur) - prev);
        if (!(fraction >= 0.0 && fraction <= 1.0)) fraction = 1.0;
        const float p = rootPitch[at];
        const double increment = K == SyncKind::Octave ? pitch::octaveIncrement<Rounding::Nearest>(*pitchTables, p)
                                                       : static_cast<double>(p) * linearFactor;
        value = increment * fraction;  // the root's travel since the crossing, no drift
    }
    std::fill(std::begin(phase), std::end(phase), value);
}

template <SyncKind K>
void Module::sync(int32_t offset, int32_t count) {
    int32_t s = 0;
    float prev = previousSync;
    for (int32_t j = 0; j < count; ++j) {
        const float cur = syncIn[offset + j];
        if (prev <= 0.0f && cur > 0.0f) {
            if (j > s) (this->*renderLoop)(offset + s, j - s);
            resetPhases<K>(offset + j, prev, cur);
            s = j;  // the edge sample starts the next stretch, with the new phases
        }
        prev = cur;
    }
    previousSync = prev;
    if (count > s) (this->*renderLoop)(offset + s, count - s);
}

// The static-output functions run the frame's countdown first. Once it is used up every call
// asks to sleep again, and the stretch is still written: a call after the countdown comes only
// when the host has woken the module with a status change, and returning without writing
// would leave that stretch holding an older block's samples.
void Module::processSilence(int32_t bufferOffset, int32_t sampleFrames) {
    countDownToSleep(sampleFrames);
    silenceOutputs(bufferOffset, sampleFrames);
}

void Module::processHold(int32_t bufferOffset, int32_t sampleFrames) {
    countDownToSleep(sampleFrames);
    for (float* out : outputs) writeHeld(out, bufferOffset, sampleFrames);
}

template void Module::render<Routine::BlockRate>(int32_t, int32_t);
template void Module::render<Routine::PerSamplePitch>(int32_t, int32_t);
template void Module::render<Routine::PerSampleAll>(int32_t, int32_t);
template void Module::sync<SyncKind::Octave>(int32_t, int32_t);
template void Module::sync<SyncKind::Linear>(int32_t, int32_t);
template void Module::sync<SyncKind::Reset>(int32_t, int32_t);

}  // namespace multi_osc
