// The process functions of the oscillator: the 28 render loops (each one instance of
// Module::render<WaveMode, PitchClass>) and the table of them by wave mode and pitch class,
// the three sync wrappers, hold and silence.
#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <utility>

#include "modules/audio_osc_a/audio_osc_a.h"
#include "modules/audio_osc_a/row_limit.h"
#include "modules/audio_osc_a/table_lookup.h"
#include "pitch/pitch_tables.h"
#include "dsp/magnitude.h"
#include "dsp/whole_numbers.h"

namespace osc_a {

namespace {

// The phase kept between calls, phi - floor(phi), in [0, 1). From 2^52 on every double is an
// integer (so the result is 0), and a phase that became NaN or infinite (an infinite pitch or
// sync input) restarts at 0 instead of staying NaN for good. No library call, no 64-bit
// conversion.
double wrapPhase(double phi) {
    constexpr double kIntegral = 4503599627370496.0;  // 2^52
    if (!(dsp::magnitude(phi) < kIntegral)) return 0.0;
    return phi - dsp::floorWhole(phi);
}

}  // namespace

const float* Module::row(const WaveTable& t, int32_t harmonics, int32_t n) {
    return t.rows + t.rowStride * (std::min(n, harmonics) - 1);
}

// The per-sample loop: the mode's lookups and arithmetic, then the increment of the class.
// Sample s is computed from the phase before its own increment. Samples go in pairs through
// the two-lane lookups (the phase still advances one sample at a time, in order), and an odd
// last sample alone; both give each sample exactly the one-sample result.
template <WaveMode M, PitchClass C, bool ModStreams>
double Module::renderStretch(const float* rowA, const float* rowB, double phi,
                             double blockIncrement, int32_t start, int32_t count) {
    const float* p = pitchIn + start;
    const float* mod = modulationIn + start;
    const double x0 = modValue;
    const double factor = linearFactor;
    float* out = waveOut + start;
    auto increment = [&](int32_t s) {
        if constexpr (C == PitchClass::Block) return blockIncrement;
        if constexpr (C == PitchClass::Linear) return static_cast<double>(p[s]) * factor;
        if constexpr (C == PitchClass::Octave) return pitch::octaveIncrement<pitch::Rounding::Floor>(*pitchTables, p[s]);
    };
    auto x = [&](int32_t s) { return ModStreams ? static_cast<double>(mod[s]) : x0; };
    int32_t s = 0;
    if constexpr (C == PitchClass::Block && dsp::kFewVectorRegisters) {
        // A constant increment: the pair's phases stay in one vector from pair to pair (the
        // same additions in the same order). The 32-bit build otherwise keeps the running
        // phase on the stack, and its store and reload lengthen the chain of additions that
        // bounds the loop; with more registers the scalar chain below is the shorter one.
        const Pair step = pairOf(blockIncrement, blockIncrement);
        Pair phases = pairOf(phi, phi + blockIncrement);
        for (; s + 1 < count; s += 2) {
            store(out + s, waveSample<M>(rowA, rowB, phases, pairOf(x(s), x(s + 1))));
            phases = dsp::nextPhases(phases, step);
        }
        phi = dsp::first(phases);
    } else {
        for (; s + 1 < count; s += 2) {
            const double phi0 = phi;
            phi += increment(s);
            const double phi1 = phi;
            phi += increment(s + 1);
            store(out + s, waveSample<M>(rowA, rowB, pairOf(phi0, phi1), pairOf(x(s), x(s + 1))));
        }
    }
    if (s < count) {
        out[s] = static_cast<float>(waveSample<M>(rowA, rowB, phi, x(s)));
        phi += increment(s);
    }
    return phi;
}

template <WaveMode M, PitchClass C>
void Module::render(int32_t start, int32_t count) {
    // Harmonic limit and rows once per call, from the call's first pitch sample.
    const float p0 = pitchIn[start];
    const int32_t n = harmonicLimit(limitFreq != 0, limitHz, p0, pitchMode);
    const float* rowA = row(tableA, harmonicsA, n);
    const float* rowB = M == WaveMode::Single ? rowA : row(tableB, harmonicsB, n);

    double blockIncrement = 0.0;
    if constexpr (C == PitchClass::Block) {
        if (!pitchStreaming) blockIncrement = staticIncrement;
        else if (pitchMode == pitch::kOct) blockIncrement = pitch::octaveIncrement<pitch::Rounding::Nearest>(*pitchTables, p0);
        else blockIncrement = static_cast<double>(p0) * linearFactor;
    }
    // The streaming or the static modulation value is chosen once per call.
    const double phi = modStreaming
                           ? renderStretch<M, C, true>(rowA, rowB, phase, blockIncrement, start, count)
                           : renderStretch<M, C, false>(rowA, rowB, phase, blockIncrement, start, count);
    phase = wrapPhase(phi);
}

// No pitch, no phase and no limit: the modulation input itself is the phase of slot A.
void Module::renderPhaseDistExt(int32_t start, int32_t count) {
    const float* rowA = row(tableA, harmonicsA, 256);
    const float* x = modulationIn + start;
    float* out = waveOut + start;
    for (int32_t s = 0; s < count; ++s) out[s] = static_cast<float>(lookup(rowA, x[s]));
}

template <SyncKind K>
void Module::sync(int32_t start, int32_t count) {
    const int32_t end = start + count;
    float prev = previousSync;
    int32_t g = start;
    for (int32_t s = start; s < end; ++s) {
        const float c = syncIn[s];
        if (prev <= 0.0f && c > 0.0f) {  // a rising edge; a zero of either sign is not above 0
            if (s > g) (this->*renderLoop)(g, s - g);
            double reset = 0.0;
            if constexpr (K != SyncKind::Reset) {
                // t: the part of the sample interval after the zero crossing of the straight
                // line between the two sync samples, 0 < t <= 1.
                const double t = static_cast<double>(c) / (static_cast<double>(c) - prev);
                if constexpr (K == SyncKind::Octave)
                    reset = t * pitch::octaveIncrement<pitch::Rounding::Nearest>(*pitchTables, pitchIn[s]);
                else
                    reset = t * pitchIn[s] * linearFactor;
                // An infinite sync sample makes t NaN; restart from 0 then.
                if (!std::isfinite(reset)) reset = 0.0;
            }
            phase = static_cast<float>(reset);
            g = s;
        }
        prev = c;
    }
    previousSync = prev;
    if (g < end) (this->*renderLoop)(g, end - g);
}

namespace {

using Loop = Module::Loop;

template <WaveMode M>
constexpr Loop loopOf(PitchClass c) {
    return c == PitchClass::Block    ? &Module::render<M, PitchClass::Block>
           : c == PitchClass::Linear ? &Module::render<M, PitchClass::Linear>
                                     : &Module::render<M, PitchClass::Octave>;
}

// Rows: "Wave Mode" 0..9; columns: Block, Linear, Octave; one row after another.
constexpr int kClasses = 3;
constexpr Loop kLoops[(kWaveModeLoops + 1) * kClasses] = {
#define ZR_OSC_A_ROW(M) loopOf<M>(PitchClass::Block), loopOf<M>(PitchClass::Linear), loopOf<M>(PitchClass::Octave)
    ZR_OSC_A_ROW(WaveMode::Single),       ZR_OSC_A_ROW(WaveMode::Sum),
    ZR_OSC_A_ROW(WaveMode::Difference),   ZR_OSC_A_ROW(WaveMode::Mix),
    ZR_OSC_A_ROW(WaveMode::WidthSum),     ZR_OSC_A_ROW(WaveMode::WidthDifference),
    ZR_OSC_A_ROW(WaveMode::Ring),         ZR_OSC_A_ROW(WaveMode::RingPlusA),
    ZR_OSC_A_ROW(WaveMode::PhaseDistort),
#undef ZR_OSC_A_ROW
    &Module::renderPhaseDistExt, &Module::renderPhaseDistExt, &Module::renderPhaseDistExt};

// The same loops as the host's process routines, for a call that needs no sync wrapper.
template <size_t... I>
constexpr std::array<SEProcessFn, sizeof...(I)> entriesOf(std::index_sequence<I...>) {
    return {&Module::processEntry<kLoops[I]>...};
}
constexpr auto kLoopEntries = entriesOf(std::make_index_sequence<std::size(kLoops)>{});

}  // namespace

Module::Loop Module::loopFor(int waveMode, int pitchClass) { return kLoops[waveMode * kClasses + pitchClass]; }

SEProcessFn Module::loopEntryFor(int waveMode, int pitchClass) {
    return kLoopEntries[static_cast<size_t>(waveMode * kClasses + pitchClass)];
}

void Module::processHold(int32_t start, int32_t count) {
    countDownToSleep(count);
    writeHeld(waveOut, start, count);
}

void Module::processSilence(int32_t start, int32_t count) {
    countDownToSleep(count);
    writeSilence(waveOut, start, count);
}

template void Module::sync<SyncKind::Reset>(int32_t, int32_t);
template void Module::sync<SyncKind::Octave>(int32_t, int32_t);
template void Module::sync<SyncKind::Linear>(int32_t, int32_t);

}  // namespace osc_a
