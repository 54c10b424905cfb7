// audio_osc_a: ns per sample of the render loops, for each pitch class with one slot
// ("Single") and two ("Dual A+B"), and the dearest mode ("PhaseDistort" Octave); each on a
// block of 64 and of 256 samples (the argument), so the per-call cost shows apart.
#include "bench/bench_support.h"

namespace {

using zrbench::BenchRig;

enum Class { kBlockStatic, kLinear, kOctave };

// Saw in slot A, Triangle in slot B, full harmonics under the 20 kHz limit.
void oscA(benchmark::State& state, int waveMode, Class pitchClass, bool modStreams) {
    const auto block = static_cast<int32_t>(state.range(0));
    BenchRig rig("audio_osc_a", 48000, block);
    rig.constant("Active", 1);
    rig.constant("Wave Mode", static_cast<float>(waveMode));
    rig.constant("Waveform A", 1);
    rig.constant("Waveform B", 6);
    rig.constant("Pitch Mode", pitchClass == kLinear ? 1.0f : 0.0f);
    if (pitchClass == kBlockStatic) {
        rig.constant("Pitch", 0.5f);
    } else if (pitchClass == kLinear) {
        rig.stream("Pitch", [](int64_t c) { return 0.044f + 0.01f * zrbench::sineAt(c); });
    } else {
        rig.stream("Pitch", [](int64_t c) { return 0.5f + 0.1f * zrbench::sineAt(c); });
    }
    if (modStreams) rig.stream("Phase/Mix/Width/Depth +/-10", zrbench::sineAt);
    else rig.constant("Phase/Mix/Width/Depth +/-10", 0.1f);
    rig.run(state, block);
}

BENCHMARK_CAPTURE(oscA, Single_BlockStatic, 0, kBlockStatic, false)->Arg(64)->Arg(256);
BENCHMARK_CAPTURE(oscA, Single_Linear, 0, kLinear, false)->Arg(64)->Arg(256);
BENCHMARK_CAPTURE(oscA, Single_Octave, 0, kOctave, false)->Arg(64)->Arg(256);
BENCHMARK_CAPTURE(oscA, DualSum_BlockStatic, 1, kBlockStatic, false)->Arg(64)->Arg(256);
BENCHMARK_CAPTURE(oscA, DualSum_Linear, 1, kLinear, false)->Arg(64)->Arg(256);
BENCHMARK_CAPTURE(oscA, DualSum_Octave, 1, kOctave, false)->Arg(64)->Arg(256);
BENCHMARK_CAPTURE(oscA, PhaseDistort_Octave, 8, kOctave, false)->Arg(64)->Arg(256);
BENCHMARK_CAPTURE(oscA, PhaseDistort_Octave_ModStream, 8, kOctave, true)->Arg(64)->Arg(256);

}  // namespace
