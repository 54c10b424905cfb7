// spectral_osc8: ns per sample of each render loop and a sync wrapper at both table sizes
// (Sound Quality 0: 1024 steps, 1: 8192), on 64-sample calls with all eight levels sounding.
#include <string>

#include "bench/bench_support.h"

namespace {

using zrbench::BenchRig;
constexpr int32_t kBlock = 64;

float octPitch(int64_t c) { return 0.5f + 0.1f * zrbench::sineAt(c); }
float khzPitch(int64_t c) { return 0.044f + 0.02f * zrbench::sineAt(c); }
float syncSquare(int64_t c) { return (c / 23) % 2 == 0 ? 0.5f : -0.5f; }

// mode: 0 Oct, 1 Khz; pitch and levels static or streaming; sync streaming or not.
void spectral(benchmark::State& state, int mode, bool pitchStreams, bool levelsStream, bool syncStreams) {
    BenchRig rig("spectral_osc8", 48000, kBlock);
    const int soundQuality = static_cast<int>(state.range(0));
    rig.constant("Active", 1);
    rig.constant("Sound Quality", static_cast<float>(soundQuality));
    rig.constant("Pitch Mode", static_cast<float>(mode));
    if (pitchStreams) rig.stream("Pitch", mode == 0 ? octPitch : khzPitch);
    else rig.constant("Pitch", mode == 0 ? 0.5f : 0.044f);
    for (int h = 1; h <= 8; ++h) {
        const std::string pin = "Level " + std::to_string(h);
        if (levelsStream) rig.stream(pin, zrbench::sineAt);
        else rig.constant(pin, 1.0f / static_cast<float>(h));
    }
    if (syncStreams) rig.stream("Sync", syncSquare);
    rig.run(state, kBlock);
    state.SetLabel(soundQuality == 0 ? "Normal 1024" : "High 8192");
}

BENCHMARK_CAPTURE(spectral, processBasic, 0, false, false, false)->Arg(0)->Arg(1);
BENCHMARK_CAPTURE(spectral, processLevels, 0, false, true, false)->Arg(0)->Arg(1);
BENCHMARK_CAPTURE(spectral, processPitchOct, 0, true, false, false)->Arg(0)->Arg(1);
BENCHMARK_CAPTURE(spectral, processPitchOctLevels, 0, true, true, false)->Arg(0)->Arg(1);
BENCHMARK_CAPTURE(spectral, processPitchLinear, 1, true, false, false)->Arg(0)->Arg(1);
BENCHMARK_CAPTURE(spectral, processPitchLinearLevels, 1, true, true, false)->Arg(0)->Arg(1);
BENCHMARK_CAPTURE(spectral, processSyncPreciseOct_PitchOct, 0, true, false, true)->Arg(0)->Arg(1);

}  // namespace
