// big_delay: ns per sample of each delay function on a 64-sample block at 48 kHz, and of a
// decaying feedback tail measured long after its impulse, which the denormal guard must keep
// as fast as a live signal.
#include "bench/bench_support.h"

namespace {

using zrbench::BenchRig;
constexpr int32_t kBlock = 64;
constexpr float kRate = 48000.0f;
constexpr float S = __builtin_nanf("");  // "streams"

float slowSweep(int64_t c) { return 0.03f + 0.001f * std::sin(0.0001f * static_cast<float>(c)); }

// mode 0 Static Time / 1 Modulated Time; time, fbk, damp: sample values (NaN: streams).
void delay(benchmark::State& state, int mode, float time, float fbk, float damp) {
    BenchRig rig("big_delay", kRate, kBlock);
    rig.constant("Active", 1);
    rig.constant("Mode", static_cast<float>(mode));
    rig.stream("Audio_In", zrbench::sineAt);
    if (time != time) rig.stream("Delay_Time", slowSweep); else rig.constant("Delay_Time", time);
    if (fbk != fbk) rig.stream("Fbk +/-10", [](int64_t) { return 0.5f; }); else rig.constant("Fbk +/-10", fbk);
    if (damp != damp) rig.stream("Damping 0-10", [](int64_t) { return 0.3f; }); else rig.constant("Damping 0-10", damp);
    rig.run(state, kBlock);
}

// Delay 0.03 (panel 0.3): 0.3 s in Time(s).
BENCHMARK_CAPTURE(delay, processStaticTime, 0, 0.03f, 0.0f, 0.0f);
BENCHMARK_CAPTURE(delay, processStaticTimeFeedback, 0, 0.03f, 0.5f, 0.3f);
BENCHMARK_CAPTURE(delay, processFixedTime, 1, 0.03f, 0.0f, 0.0f);
BENCHMARK_CAPTURE(delay, processFixedTimeFeedback, 1, 0.03f, 0.5f, 0.3f);
BENCHMARK_CAPTURE(delay, processModulatedTime, 1, S, 0.0f, 0.0f);
BENCHMARK_CAPTURE(delay, processModulatedTimeFeedback, 1, S, 0.5f, 0.3f);
BENCHMARK_CAPTURE(delay, processModulatedAll, 1, S, S, S);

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
