// multi_osc: ns per wave per output sample of each render routine on a 64-sample block, with
// 1, 4 and 8 active waves (8 in the eight-output form only).
#include <string>

#include "bench/bench_support.h"

namespace {

using zrbench::BenchRig;
constexpr int32_t kBlock = 64;

// Each value is a set of input conditions that multiOsc builds. BlockRate and BlockRatePulse
// stream nothing and differ in waveform; PerSampleAll streams the root pitch and every phase;
// SyncOctave streams pitch and sync but holds the phases constant.
enum class Path { BlockRate, BlockRatePulse, BlockRateStreamingPhase, PerSamplePitch, PerSampleAll, SyncOctave };

void multiOsc(benchmark::State& state, const char* lib, Path path) {
    // The argument also picks the pins set below, numbered from 1, so it must not exceed the
    // number of waves the library has.
    const int waves = static_cast<int>(state.range(0));
    BenchRig rig(lib, 48000, kBlock);
    rig.constant("Active", 1);
    rig.constant("# Active Waves", static_cast<float>(waves));
    const float waveform = path == Path::BlockRatePulse ? 11.0f : 1.0f;  // Pulse:Saw or Saw
    for (int i = 1; i <= waves; ++i) {
        const std::string n = std::to_string(i);
        rig.constant("Waveform " + n, waveform);
        rig.constant("Level " + n, 0.1f);
        rig.constant("Phase/PW " + n, 0.25f);
        if (path == Path::BlockRateStreamingPhase || path == Path::PerSampleAll)
            rig.stream("Phase/PW " + n, zrbench::sineAt);
    }
    // sineAt swings between -0.5 and 0.5, so the pitch stays within 0.425 to 0.475.
    if (path == Path::PerSamplePitch || path == Path::PerSampleAll || path == Path::SyncOctave)
        rig.stream("Root Pitch", [](int64_t c) { return 0.45f + 0.05f * zrbench::sineAt(c); });
    if (path == Path::SyncOctave) rig.stream("Sync", [](int64_t c) { return c % 200 < 100 ? 0.5f : -0.5f; });
    // Must come before the loop, which has to run the routine in every iteration, whatever the
    // module asks.
    rig.patch.setNoSleep(true);
    rig.patch.renderBlock(kBlock);
    // Repeats the process call on the one block rendered above, so neither the filling of the
    // inputs nor the host's work is timed.
    for (auto _ : state) {
        rig.module.callProcess(0, kBlock);
        benchmark::ClobberMemory();
    }
    // Counts each wave's samples separately: with 4 waves an iteration adds 256, so results for
    // different wave counts compare directly.
    state.counters["ns_per_wave_sample"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kBlock * waves,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK_CAPTURE(multiOsc, blockRate4, "multi_osc4", Path::BlockRate)->Arg(1)->Arg(4);
BENCHMARK_CAPTURE(multiOsc, blockRate8, "multi_osc_out8", Path::BlockRate)->Arg(1)->Arg(4)->Arg(8);
BENCHMARK_CAPTURE(multiOsc, blockRatePulse4, "multi_osc4", Path::BlockRatePulse)->Arg(1)->Arg(4);
BENCHMARK_CAPTURE(multiOsc, blockRatePulse8, "multi_osc_out8", Path::BlockRatePulse)->Arg(1)->Arg(4)->Arg(8);
BENCHMARK_CAPTURE(multiOsc, blockRateStreamingPhase4, "multi_osc4", Path::BlockRateStreamingPhase)->Arg(1)->Arg(4);
BENCHMARK_CAPTURE(multiOsc, blockRateStreamingPhase8, "multi_osc_out8", Path::BlockRateStreamingPhase)
    ->Arg(1)->Arg(4)->Arg(8);
BENCHMARK_CAPTURE(multiOsc, perSamplePitch4, "multi_osc4", Path::PerSamplePitch)->Arg(1)->Arg(4);
BENCHMARK_CAPTURE(multiOsc, perSamplePitch8, "multi_osc_out8", Path::PerSamplePitch)->Arg(1)->Arg(4)->Arg(8);
BENCHMARK_CAPTURE(multiOsc, perSampleAll4, "multi_osc4", Path::PerSampleAll)->Arg(1)->Arg(4);
BENCHMARK_CAPTURE(multiOsc, perSampleAll8, "multi_osc_out8", Path::PerSampleAll)->Arg(1)->Arg(4)->Arg(8);
BENCHMARK_CAPTURE(multiOsc, syncOctave4, "multi_osc4", Path::SyncOctave)->Arg(1)->Arg(4);

}  // namespace
