// STK's generators and delay line (libstk-dev), one sample per tick in double (StkFloat),
// each output rounded to float as our outputs are.
#include <stk/BlitSaw.h>
#include <stk/DelayL.h>
#include <stk/OnePole.h>
#include <stk/SineWave.h>

#include "bench/peers/peer_support.h"

namespace {

using peers::Block;
using peers::kBlock;

void stkSineWave(benchmark::State& state) {
    stk::Stk::setSampleRate(peers::kRate);
    stk::SineWave sine;
    sine.setFrequency(440.0);
    Block in{}, out{};
    peers::timeBlocks(state, in, out, [&] {
        for (int i = 0; i < kBlock; ++i) out[i] = static_cast<float>(sine.tick());
    });
}

// setFrequency each sample: STK's way to follow a frequency input.
void stkSineWavePerSampleHz(benchmark::State& state) {
    stk::Stk::setSampleRate(peers::kRate);
    stk::SineWave sine;
    Block hz = peers::blockOf(peers::modulatedHzAt), out{};
    peers::timeBlocks(state, hz, out, [&] {
        for (int i = 0; i < kBlock; ++i) {
            sine.setFrequency(hz[i]);
            out[i] = static_cast<float>(sine.tick());
        }
    });
}

// Every harmonic below Nyquist (the default, 0 harmonics asked).
void stkBlitSaw(benchmark::State& state) {
    stk::Stk::setSampleRate(peers::kRate);
    stk::BlitSaw saw(440.0);
    Block in{}, out{};
    peers::timeBlocks(state, in, out, [&] {
        for (int i = 0; i < kBlock; ++i) out[i] = static_cast<float>(saw.tick());
    });
}

// big_delay's processFixedTimeFeedback loop: 0.3 s (14400 samples, interpolated read), the
// delayed signal out, and input + 0.5 * lowpass(delayed) written back. OnePole with pole 0.3
// is big_delay's damping 0.3: y = 0.7 x + 0.3 y[-1]. nextOut() reads before tick() writes, so
// the loop recirculates every 14400 samples as big_delay's does.
void stkDelayLOnePoleFeedback(benchmark::State& state) {
    stk::Stk::setSampleRate(peers::kRate);
    const double delaySamples = 0.3 * peers::kRate;
    stk::DelayL delay(delaySamples, 65535);
    stk::OnePole damping(0.3);
    const double feedback = 0.5;
    Block in = peers::blockOf(zrbench::sineAt), out{};
    peers::timeBlocks(state, in, out, [&] {
        for (int i = 0; i < kBlock; ++i) {
            const double delayed = delay.nextOut();
            out[i] = static_cast<float>(delayed);
            delay.tick(in[i] + feedback * damping.tick(delayed));
        }
    });
}

BENCHMARK(stkSineWave)->Name("peer/stk/SineWave");
BENCHMARK(stkSineWavePerSampleHz)->Name("peer/stk/SineWave_per_sample_freq");
BENCHMARK(stkBlitSaw)->Name("peer/stk/BlitSaw");
BENCHMARK(stkDelayLOnePoleFeedback)->Name("peer/stk/DelayL_OnePole_feedback");

}  // namespace
