// What the floating-point control word costs a module's process call, through the version-3
// face as the host calls it (MXCSR 0x9FC0, denormals flushed): the module running under the
// host's word, as it does, against taking its own word (0x1F80) around every call and giving
// the host's back, as a module whose samples must not depend on the host would. vol_add's copy
// at the blocks of 64 samples our benchmarks use is the cheapest call there is: the figure a
// word change adds to every call shows there at its largest.
#include <xmmintrin.h>

#include "bench/bench_support.h"
#include "kit/float_control.h"

namespace {

// The rig's block, under the host's MXCSR; `ownWord`: each call inside a scope of our own.
void timeUnderHostWord(benchmark::State& state, bool ownWord) {
    zrbench::BenchRig rig("vol_add", 48000.0f, 64, host::Interface::Version3);
    rig.stream("Signal_In", zrbench::sineAt);
    rig.patch.setNoSleep(true);
    rig.patch.renderBlock(64);
    rig.module.setLog(nullptr);
    const unsigned before = _mm_getcsr();
    _mm_setcsr(0x9FC0);
    for (auto _ : state) {
        if (ownWord) {
            const FloatControlScope ours;
            rig.module.callProcess(0, 64);
        } else {
            rig.module.callProcess(0, 64);
        }
        benchmark::ClobberMemory();
    }
    _mm_setcsr(before);
    state.counters["ns_per_sample"] = zrbench::nsPerSample(state.iterations() * 64);
}

void hostWord(benchmark::State& state) { timeUnderHostWord(state, false); }
void ownWord(benchmark::State& state) { timeUnderHostWord(state, true); }

}  // namespace

BENCHMARK(hostWord)->Name("floatWord/volAddCopy/hostWord");
BENCHMARK(ownWord)->Name("floatWord/volAddCopy/ownWord");
