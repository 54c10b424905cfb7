// The delay memory's size follows the sample rate: 2^23 samples up to 48 kHz, doubled above
// 48 kHz, 96 kHz and 192 kHz (strict comparisons), so that 174.76 s fit at every rate up to
// 384 kHz and every position wraps with one mask.
#ifndef MODULES_BIG_DELAY_MEMORY_SIZE_H
#define MODULES_BIG_DELAY_MEMORY_SIZE_H

#include <cstdint>

namespace big_delay {

inline uint32_t memorySizeForRate(float sampleRateHz) {
    uint32_t samples = 1u << 23;
    if (sampleRateHz > 48000.0f) samples *= 2;
    if (sampleRateHz > 96000.0f) samples *= 2;
    if (sampleRateHz > 192000.0f) samples *= 2;
    return samples;
}

}  // namespace big_delay

#endif
