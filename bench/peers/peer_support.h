// The peers are timed as our modules are: one 64-sample block at 48 kHz per iteration, inputs
// filled once before the loop (as the host's buffers are for ours), and ns_per_sample.
#ifndef BENCH_PEERS_PEER_SUPPORT_H
#define BENCH_PEERS_PEER_SUPPORT_H

#include <array>
#include <cstdint>

#include "bench/block_timing.h"

namespace peers {

constexpr int kBlock = 64;
constexpr int kRate = 48000;
using Block = std::array<float, kBlock>;

inline Block blockOf(float (*signalAt)(int64_t)) {
    Block b{};
    for (int i = 0; i < kBlock; ++i) b[static_cast<size_t>(i)] = signalAt(i);
    return b;
}

// The frequency input of the per-sample peers: 440 Hz +/- 50 Hz.
inline float modulatedHzAt(int64_t c) { return 440.0f + 100.0f * zrbench::sineAt(c); }

// Times processBlock, which renders one block into out. The buffers escape, so that every
// block's stores and loads happen.
template <class ProcessBlock>
void timeBlocks(benchmark::State& state, Block& in, Block& out, ProcessBlock&& processBlock) {
    benchmark::DoNotOptimize(in.data());
    benchmark::DoNotOptimize(out.data());
    for (auto _ : state) {
        processBlock();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
    state.counters["ns_per_sample"] = zrbench::nsPerSample(state.iterations() * kBlock);
}

}  // namespace peers

#endif
