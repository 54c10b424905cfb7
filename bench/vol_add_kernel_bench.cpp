// vol_add's copies and single operations as bare loops, without a module or a host call around
// them: beside the 64-sample memcpy and the module's own routines (bench/scenarios/vol_add/),
// what is left of a routine's cost is its call path.
#include <vector>

#include "bench/block_timing.h"
#include "modules/vol_add/kernels.h"

namespace {

constexpr int32_t kBlock = 64;

template <vol_add::Formula F>
void volAddKernel(benchmark::State& state) {
    std::vector<float> signal(kBlock, 0.25f), level(kBlock, 0.5f), add(kBlock, 0.125f), out(kBlock);
    const vol_add::Stretch stretch{signal.data(), level.data(), add.data(), out.data(), kBlock};
    const vol_add::Constants constants{0.5f, 0.125f, false};
    for (auto _ : state) {
        vol_add::runKernel<F>(stretch, constants);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_sample"] = benchmark::Counter(
        static_cast<double>(state.iterations() * kBlock), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK_TEMPLATE(volAddKernel, vol_add::Formula::CopySignal)->Name("volAddKernel/CopySignal");
BENCHMARK_TEMPLATE(volAddKernel, vol_add::Formula::CopyAdd)->Name("volAddKernel/CopyAdd");
BENCHMARK_TEMPLATE(volAddKernel, vol_add::Formula::Zero)->Name("volAddKernel/Zero");
BENCHMARK_TEMPLATE(volAddKernel, vol_add::Formula::Scale)->Name("volAddKernel/Scale");

}  // namespace
