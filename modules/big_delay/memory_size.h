// The delay memory's size follows the sample rate: 2^23 samples up to 48 kHz, doubled above
// 48 kHz, 96 kHz and 192 kHz (strict comparisons), so that 174.76 s fit at every rate up to
// 384 kHz and every position wraps with one mask.
//
// The fuzz build alone compiles it with a smaller base (ZR_BIG_DELAY_BASE_MEMORY_LOG2), so that
// each of its inputs, which switches the module on afresh, costs a small memory instead of
// 32 MiB or more to clear; the code paths and the wrapping are the same at any power of two.
#ifndef MODULES_BIG_DELAY_MEMORY_SIZE_H
#define MODULES_BIG_DELAY_MEMORY_SIZE_H

#include <cstdint>

#ifndef ZR_BIG_DELAY_BASE_MEMORY_LOG2
#define ZR_BIG_DELAY_BASE_MEMORY_LOG2 23
#endif

namespace big_delay {

inline uint32_t memorySizeForRate(float sampleRateHz) {
    uint32_t samples = 1u << ZR_BIG_DELAY_BASE_MEMORY_LOG2;
    if (sampleRateHz > 48000.0f) samples *= 2;
    if (sampleRateHz > 96000.0f) samples *= 2;
    if (sampleRateHz > 192000.0f) samples *= 2;
    return samples;
}

}  // namespace big_delay

#endif
