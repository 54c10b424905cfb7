// The delay memory's size follows the sample rate: 2^23 samples up to 48 kHz, doubled above
// 48 kHz, 96 kHz and 192 kHz (strict comparisons), so that 174.76 s fit at every rate up to
// 384 kHz and every position wraps with one mask. The steps are declared to hosts with
// Delay_Time's reach (pins.cpp): the module's memory and what hosts hold a delay to are one
// table.
//
// The fuzz build alone compiles it with a smaller base (ZR_BIG_DELAY_BASE_MEMORY_LOG2), so that
// each of its inputs, which switches the module on afresh, costs a small memory instead of
// 32 MiB or more to clear; the code paths and the wrapping are the same at any power of two.
#ifndef MODULES_BIG_DELAY_MEMORY_SIZE_H
#define MODULES_BIG_DELAY_MEMORY_SIZE_H

#include <cstdint>

#include "frame/module_traits.h"

#ifndef ZR_BIG_DELAY_BASE_MEMORY_LOG2
#define ZR_BIG_DELAY_BASE_MEMORY_LOG2 23
#endif

namespace big_delay {

inline constexpr uint32_t kBaseMemorySamples = 1u << ZR_BIG_DELAY_BASE_MEMORY_LOG2;
inline constexpr frame::MemoryStep kMemorySteps[] = {{0.0, kBaseMemorySamples},
                                                     {48000.0, 2 * kBaseMemorySamples},
                                                     {96000.0, 4 * kBaseMemorySamples},
                                                     {192000.0, 8 * kBaseMemorySamples}};
inline constexpr int32_t kMemoryStepCount = 4;

inline uint32_t memorySizeForRate(float sampleRateHz) {
    return frame::memorySamples(kMemorySteps, kMemoryStepCount, sampleRateHz);
}

}  // namespace big_delay

#endif
