// The floor beside vol_add's routines (bench/scenarios/vol_add/): a 64-sample block memcpy.
#include <cstring>
#include <vector>

#include "bench/block_timing.h"

namespace {

constexpr int32_t kBlock = 64;

void memcpyBlock(benchmark::State& state) {
    std::vector<float> a(kBlock, 0.25f), b(kBlock);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), sizeof(float) * kBlock);
        // The copy is the same every time, so letting the pointer escape and clobbering memory
        // keep the compiler from dropping it.
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    // Elapsed seconds over samples: 1,000,000 iterations in 6.4 ms give 1e-10 s, or 0.1 ns.
    state.counters["ns_per_sample"] = benchmark::Counter(
        static_cast<double>(state.iterations() * kBlock), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(memcpyBlock);

}  // namespace
