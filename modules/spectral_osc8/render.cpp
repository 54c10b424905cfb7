// The process functions: the six render loops, the three sync wrappers and silence.
#include <algorithm>
#include <cmath>

#include "modules/spectral_osc8/spectral_osc8.h"
#include "modules/spectral_osc8/spectral_tables.h"
#include "dsp/floor_split.h"
#include "dsp/simd.h"
#include "pitch/pitch_tables.h"
#include "dsp/whole_numbers.h"

namespace spectral_osc8 {

namespace {
// The table position x = (phase + offset) * N is clamped to +/-2^52 before floor(x) becomes an
// integer: a NaN or huge phase (from a NaN, infinite or absurd pitch or phase input) would
// otherwise convert out of range. Within the bound the conversion is exact; both ends are
// multiples of N, so a clamped position reads entry 0 (NaN goes to the lower end). Two
// min/max instructions per sample.
constexpr double kPositionLimit = 4503599627370496.0;  // 2^52

// The phase after a sample at phi: the increment of the sample moves the phase to the next.
template <PitchRead P>
inline double nextPhase(double phi, double callIncrement, const pitch::RateTables& tables,
                        float pitchSample, double factor) {
    if constexpr (P == PitchRead::PerCall) return phi + callIncrement;
    if constexpr (P == PitchRead::Oct) return phi + pitch::octaveIncrement<pitch::Rounding::Floor>(tables, pitchSample);
    if constexpr (P == PitchRead::Linear) return phi + static_cast<double>(pitchSample) * factor;
}

// The phases of `count` samples from phi into phaseAt; returns the phase after them. The
// 32-bit build runs the phase so, in a loop of its own and not inlined: in the render loop the
// running phase shares the eight vector registers with every value of the table reads, and
// went to the stack (a store and a reload on the chain of additions); here it has a register.
// The 64-bit build, with sixteen, keeps the phase in the render loop, which is quicker there.
template <PitchRead P>
[[gnu::noinline]] double runPhases(double phi, double callIncrement, const pitch::RateTables& tables,
                                   const float* pitchSamples, double factor, double* phaseAt,
                                   int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        phaseAt[i] = phi;
        phi = nextPhase<P>(phi, callIncrement, tables, pitchSamples[i], factor);
    }
    return phi;
}
}  // namespace

Module::CallSetup Module::prepare(int32_t o) const {
    CallSetup setup{};
    // The table is taken afresh on every call: a Sound Quality change made by any instance
    // takes effect here at the next call.
    setup.cycle = currentCycleTable();
    // The limit on the call's first pitch sample, then Active Harmonics.
    int32_t kept = kHarmonics;
    if (limitFreq != 0) kept = harmonicsUnderLimit(limitHz, fundamentalHz(pitchIn[o], pitchMode));
    setup.keptHarmonics = std::min(kept, harmonicCount);
    return setup;
}

template <PitchRead P, bool LevelsPerSample>
void Module::render(int32_t o, int32_t n) {
    CallSetup setup = prepare(o);
    if constexpr (P == PitchRead::PerCall) {
        // Block-accurate pitch: the static increment, or that of the call's first sample.
        if (!pitchStreaming) setup.increment = staticIncrement;
        else if (pitchMode != pitch::kOct) setup.increment = pitchIn[o] * static_cast<double>(linearFactor);
        else setup.increment = pitch::octaveIncrement<pitch::Rounding::Nearest>(*pitchTables, pitchIn[o]);
        if (phaseStreaming) renderSamples<P, LevelsPerSample, true>(setup, o, n);
        else renderSamples<P, LevelsPerSample, false>(setup, o, n);
    } else {
        renderSamples<P, LevelsPerSample, true>(setup, o, n);
    }
}

template <PitchRead P, bool LevelsPerSample, bool PhasePerSample>
void Module::renderSamples(const CallSetup& setup, int32_t o, int32_t n) {
    const double size = setup.cycle.size;
    const int64_t mask = setup.cycle.size - 1;
    const float* const sine = setup.cycle.sine;
    const float* const cosine = setup.cycle.cosine;
    const float* const pitch = pitchIn + o;
    const float* const phaseMod = phaseIn + o;
    float* const dst = out + o;

    // Removed harmonics get level 0, or in per-sample loops the zero buffer as their source.
    alignas(16) double level[kHarmonics];
    const float* levelSource[kHarmonics];
    for (int32_t h = 0; h < kHarmonics; ++h) {
        const bool kept = h < setup.keptHarmonics;
        if constexpr (LevelsPerSample) {
            levelSource[h] = (kept ? levelIn[h] : zeroLevel) + o;
        } else {
            // A static level's buffer holds its value, so a streaming one's first sample
            // serves every level alike.
            const float v = levelStreamingCount != 0 ? levelIn[h][o] : levelValues[h];
            level[h] = kept ? v : 0.0;
        }
    }
    const double offset = phaseOffset;
    const double factor = linearFactor;
    const double callIncrement = setup.increment;

    // Two passes per chunk of samples (three in the 32-bit build, whose first runs the phase
    // alone: runPhases): the first runs the phase and reads the tables, the second builds and
    // sums the harmonics. The second has no dependency from sample to sample, so its
    // recurrences overlap (and vectorise) instead of queueing behind each other; every value
    // is computed by the same expressions as in a single pass.
    // Aligned to 16 bytes, as the vectorised passes read them: the 32-bit Windows stack keeps
    // only 4 (cmake/Deliverable.cmake), where a double may straddle two cache lines.
    constexpr int32_t kChunk = 64;
    alignas(16) double phaseAt[kChunk];
    alignas(16) double sineAt[kChunk];
    alignas(16) double cosineAt[kChunk];
    double phi = phase;  // not wrapped inside the call; only the table index is masked
    for (int32_t first = 0; first < n; first += kChunk) {
        const int32_t count = std::min(kChunk, n - first);
        if constexpr (dsp::kFewVectorRegisters)
            phi = runPhases<P>(phi, callIncrement, *pitchTables, pitch + first, factor, phaseAt, count);
        for (int32_t i = 0; i < count; ++i) {
            const int32_t at = first + i;
            const double phiAt = dsp::kFewVectorRegisters ? phaseAt[i] : phi;
            const double x = (phiAt + (PhasePerSample ? static_cast<double>(phaseMod[at]) : offset)) * size;
            const dsp::FloorSplit<int64_t> pos = dsp::floorSplit64(x, -kPositionLimit, kPositionLimit);
            const double f = pos.fraction;
            const int64_t j = pos.index & mask;
            const double s0 = sine[j];
            const double c0 = cosine[j];
            sineAt[i] = s0 + f * (sine[j + 1] - s0);
            cosineAt[i] = c0 + f * (cosine[j + 1] - c0);
            if constexpr (!dsp::kFewVectorRegisters) phi = nextPhase<P>(phi, callIncrement, *pitchTables, pitch[at], factor);
        }
        for (int32_t i = 0; i < count; ++i) {
            const int32_t at = first + i;
            const double s = sineAt[i];
            const double r = 2.0 * cosineAt[i];
            // sin(h theta) by the Chebyshev recurrence.
            double harmonic[kHarmonics];
            harmonic[0] = s;
            harmonic[1] = r * s;
            for (int32_t h = 2; h < kHarmonics; ++h) harmonic[h] = r * harmonic[h - 1] - harmonic[h - 2];
            double sum = 0.0;
            for (int32_t h = 0; h < kHarmonics; ++h) {
                const double l = LevelsPerSample ? static_cast<double>(levelSource[h][at]) : level[h];
                sum += l * harmonic[h];
            }
            dst[at] = static_cast<float>(sum);
        }
    }
    // Wrapped into [0, 1). A NaN or infinite phase (NaN or infinite pitch) restarts at 0
    // rather than staying NaN for good; a tiny negative phase whose wrap rounds to 1.0 is 0.
    const double wrapped = phi - dsp::floorWhole(phi);
    phase = wrapped >= 0.0 && wrapped < 1.0 ? wrapped : 0.0;
}

template <SyncPlacement S>
void Module::processSync(int32_t o, int32_t n) {
    const float* const sync = syncIn + o;
    float q = previousSync;
    int32_t g = 0;  // start of the current stretch
    for (int32_t j = 0; j < n; ++j) {
        const float v = sync[j];
        // A rising edge into the positive range; zero is not positive.
        if (!(q > 0.0f) && v > 0.0f) {
            if (j > g) (this->*renderLoop)(o + g, j - g);
            if constexpr (S == SyncPlacement::Sample) {
                phase = 0.0;
            } else {
                // The part of a sample since the zero crossing of the line between the two
                // samples, in (0, 1] since q <= 0 < v; an infinite or NaN sample gives a NaN
                // quotient, placed at the edge sample itself.
                double t = static_cast<double>(v) / (static_cast<double>(v) - static_cast<double>(q));
                if (!(t >= 0.0 && t <= 1.0)) t = 1.0;
                const float p = pitchIn[o + j];
                const double inc = S == SyncPlacement::PreciseOct
                                       ? pitch::octaveIncrement<pitch::Rounding::Nearest>(*pitchTables, p)
                                       : static_cast<double>(p) * linearFactor;
                // Rounded to a float, held as a double; a NaN or infinite placement (NaN or
                // absurd pitch) restarts at 0.
                const double placed = static_cast<float>(t * inc);
                phase = std::isfinite(placed) ? placed : 0.0;
            }
            g = j;
        }
        q = v;
    }
    previousSync = q;
    if (n > g) (this->*renderLoop)(o + g, n - g);
}

void Module::processSilence(int32_t o, int32_t n) {
    writeSilence(out, o, n);
    countDownToSleep(n);
}

template void Module::render<PitchRead::PerCall, false>(int32_t, int32_t);
template void Module::render<PitchRead::PerCall, true>(int32_t, int32_t);
template void Module::render<PitchRead::Oct, false>(int32_t, int32_t);
template void Module::render<PitchRead::Oct, true>(int32_t, int32_t);
template void Module::render<PitchRead::Linear, false>(int32_t, int32_t);
template void Module::render<PitchRead::Linear, true>(int32_t, int32_t);
template void Module::processSync<SyncPlacement::PreciseOct>(int32_t, int32_t);
template void Module::processSync<SyncPlacement::PreciseLinear>(int32_t, int32_t);
template void Module::processSync<SyncPlacement::Sample>(int32_t, int32_t);

}  // namespace spectral_osc8
