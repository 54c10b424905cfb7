// vol_add: ns per sample of each process function on a 64-sample block, beside a memcpy.
#include <cstring>
#include <vector>

#include "bench/bench_support.h"

namespace {

using zrbench::BenchRig;
constexpr int32_t kBlock = 64;

void memcpyBlock(benchmark::State& state) {
    std::vector<float> a(kBlock, 0.25f), b(kBlock);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), sizeof(float) * kBlock);
        // Without the escape and the clobber the compiler could drop a copy whose result is never
        // read.
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_sample"] = benchmark::Counter(
        static_cast<double>(state.iterations() * kBlock), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(memcpyBlock);

// signal streams?, level (nan: streams), add (nan: streams), mode
void volAdd(benchmark::State& state, bool signalStreams, float level, float add, int mode) {
    BenchRig rig("vol_add", 48000, kBlock);
    if (signalStreams) rig.stream("Signal_In", zrbench::sineAt); else rig.constant("Signal_In", 0.3f);
    // Only NaN differs from itself, so this test is true just when the caller passed S; any other
    // level becomes a constant. It relies on a build that honours NaN, which -ffast-math does not.
    if (level != level) rig.stream("Level: 10=100%", zrbench::sineAt); else rig.constant("Level: 10=100%", level);
    if (add != add) rig.stream("Add", zrbench::sineAt); else rig.constant("Add", add);
    rig.set("Volume Mode", host::constantPlan(static_cast<float>(mode)));
    rig.run(state, kBlock);
}

// Marks an input as streaming in the registrations below, where 0 is already a real level or add
// value.
constexpr float S = __builtin_nanf("");
BENCHMARK_CAPTURE(volAdd, processZero, true, 0.0f, 0.0f, 0);
BENCHMARK_CAPTURE(volAdd, processCopyAdd, true, 0.0f, S, 0);
BENCHMARK_CAPTURE(volAdd, processCopySignal, true, 1.0f, 0.0f, 0);
BENCHMARK_CAPTURE(volAdd, processScale, true, 0.5f, 0.0f, 0);
// Same inputs as processScale; only the volume mode differs.
BENCHMARK_CAPTURE(volAdd, processScaleSquared, true, 0.5f, 0.0f, 1);
// The one case with a constant signal: 0.3 at level 0.5, with only Add streaming.
BENCHMARK_CAPTURE(volAdd, processGainPlusAdd, false, 0.5f, S, 0);
// Signal, level and add all stream here, each from the same sine.
BENCHMARK_CAPTURE(volAdd, processScaleAdd, true, S, S, 0);
BENCHMARK_CAPTURE(volAdd, processScaleSquaredAdd, true, S, S, 1);
BENCHMARK_CAPTURE(volAdd, processScaleAddValue, true, 0.5f, 0.2f, 0);
BENCHMARK_CAPTURE(volAdd, processScaleSquaredAddValue, true, 0.5f, 0.2f, 1);

}  // namespace
