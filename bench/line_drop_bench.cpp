// line_drop: ns per sample of the cycle with a streaming and a static input, in a fade and
// on the plateau, and of the silent routine, on a 64-sample block.
#include "bench/bench_support.h"

namespace {

using zrbench::BenchRig;
constexpr int32_t kBlock = 64;

// fadeSeconds 0: the gain jumps, so nearly every sample is on a plateau; a long fade keeps
// the gain moving for the whole run.
void lineDrop(benchmark::State& state, bool inStreams, float in, float fadeSeconds) {
    BenchRig rig("line_drop", 48000, kBlock);
    if (inStreams) rig.stream("In", zrbench::sineAt); else rig.constant("In", in);
    rig.constant("Active Time(s)", 0.1f);    // 1 s
    rig.constant("Drop Out Time(s)", 0.05f); // 0.5 s
    rig.constant("Drop Out Level (10=100%)", 0.02f);
    rig.constant("Fade Time(s)", fadeSeconds / 10.0f);
    rig.run(state, kBlock);
}

BENCHMARK_CAPTURE(lineDrop, processStreamingInput_fading, true, 0.0f, 10.0f);
BENCHMARK_CAPTURE(lineDrop, processStreamingInput_plateau, true, 0.0f, 0.0f);
BENCHMARK_CAPTURE(lineDrop, processStaticInput_fading, false, 0.4f, 10.0f);
BENCHMARK_CAPTURE(lineDrop, processStaticInput_plateau, false, 0.4f, 0.0f);
BENCHMARK_CAPTURE(lineDrop, processSilent, false, 0.0f, 0.0f);

}  // namespace
