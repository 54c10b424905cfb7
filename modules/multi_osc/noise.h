// The noise of waveform "Noise": an additive generator with 32-bit wrapping arithmetic,
// restarted from the instance's fixed seed at every render call and carrying its accumulator
// from one call to the next.
#ifndef MODULES_MULTI_OSC_NOISE_H
#define MODULES_MULTI_OSC_NOISE_H

#include <cstdint>

namespace multi_osc {

// The seed identifies the instance by its slot among the library's live instances (the
// lowest free one when it is made), mixed into a fixed constant. Not from an address: the
// same patch renders the same noise every time, in the 32-bit and the 64-bit build alike,
// while two instances alive together always differ.
class NoiseSeedSlot {
public:
    NoiseSeedSlot();
    ~NoiseSeedSlot();
    NoiseSeedSlot(const NoiseSeedSlot&) = delete;
    NoiseSeedSlot& operator=(const NoiseSeedSlot&) = delete;
    uint32_t seed() const { return seed_; }

private:
    int32_t slot_;
    uint32_t seed_;
};

// The seed of a slot: a 32-bit mix (odd multiplies and xor-shifts, a bijection) of the
// slot plus a constant; never 0.
uint32_t noiseSeedOf(int32_t slot);

struct NoiseGenerator {
    uint32_t accumulator = 0;
    uint32_t word = 0;  // b: set to the seed at the start of every call

    void start(uint32_t seed) { word = seed; }
    // A value in [-0.5, 0.5): the accumulator as a signed integer times 2^-32 (the float
    // 2.3283064e-10 is exactly 2^-32), exact in double.
    double next() {
        word ^= accumulator;
        accumulator += word;
        return static_cast<double>(static_cast<int32_t>(accumulator)) *
               static_cast<double>(2.3283064e-10f);
    }
};

}  // namespace multi_osc

#endif
