// big_delay: a decaying feedback tail (the delay functions themselves are scenarios in
// bench/scenarios/big_delay/), measured long after its impulse, which the denormal guard must
// keep as fast as a live signal.
#include "bench/bench_support.h"

namespace {

using zrbench::BenchRig;
constexpr int32_t kBlock = 64;
constexpr float kRate = 48000.0f;

// An impulse into a 10 ms feedback loop (Fbk 0.5, Damping 0.3), then silence. Each iteration
// renders one whole decay: the impulse block, then `seconds` of silence in which the
// recirculating tail passes where floats turn denormal (about 126 passes, 1.3 s) and, thanks to
// the guard, ends in exact zeros, so the next iteration starts from a clean memory. With
// `settleSeconds` the decay is rendered first and the loop times what follows it.
void decayingTail(benchmark::State& state, int mode, float seconds, float settleSeconds) {
    BenchRig rig("big_delay", kRate, kBlock);
    rig.constant("Active", 1);
    rig.constant("Mode", static_cast<float>(mode));
    rig.constant("Audio_In", 0.0f);
    rig.constant("Delay_Time", 0.1f);  // panel 1: 10 ms in Time(ms)
    rig.constant("Time Mode", 1);
    rig.constant("Fbk +/-10", 0.5f);
    rig.constant("Damping 0-10", 0.3f);
    rig.patch.setNoSleep(true);
    rig.patch.renderBlock(kBlock);  // delivers the statuses
    rig.module.setLog(nullptr);
    // The host's Audio_In buffer holds the constant 0; the impulse is written into it.
    float* in = rig.module.buffer(rig.module.pinIndex("Audio_In"));
    const auto calls = static_cast<int64_t>(seconds * kRate / kBlock);
    auto decay = [&] {
        in[0] = 1.0f;
        rig.module.callProcess(0, kBlock);
        in[0] = 0.0f;
        for (int64_t k = 0; k < calls; ++k) rig.module.callProcess(0, kBlock);
    };
    if (settleSeconds > 0) {
        decay();
        const auto settle = static_cast<int64_t>(settleSeconds * kRate / kBlock);
        for (int64_t k = 0; k < settle; ++k) rig.module.callProcess(0, kBlock);
    }
    int64_t samples = 0;
    for (auto _ : state) {
        if (settleSeconds > 0) {
            rig.module.callProcess(0, kBlock);
            samples += kBlock;
        } else {
            decay();
            samples += (calls + 1) * kBlock;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(samples);
    state.counters["ns_per_sample"] = benchmark::Counter(
        static_cast<double>(samples), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK_CAPTURE(decayingTail, staticTimeFeedback_whole_3s_decay, 0, 3.0f, 0.0f);
BENCHMARK_CAPTURE(decayingTail, fixedTimeFeedback_whole_3s_decay, 1, 3.0f, 0.0f);
BENCHMARK_CAPTURE(decayingTail, staticTimeFeedback_after_20s, 0, 3.0f, 17.0f);
BENCHMARK_CAPTURE(decayingTail, fixedTimeFeedback_after_20s, 1, 3.0f, 17.0f);

}  // namespace
