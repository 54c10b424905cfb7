// What our benchmarks and the peers' share: the input signal every block is filled from, and
// the counter ns_per_sample (the time per output sample, over all the samples rendered).
#ifndef BENCH_BLOCK_TIMING_H
#define BENCH_BLOCK_TIMING_H

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

namespace zrbench {

inline float sineAt(int64_t c) { return 0.5f * std::sin(0.0576f * static_cast<float>(c)); }

inline benchmark::Counter nsPerSample(int64_t samples) {
    return benchmark::Counter(static_cast<double>(samples),
                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace zrbench

#endif
