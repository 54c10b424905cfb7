// The build's parameter, the number of waves, and what follows from it: the number of
// outputs. Four waves share one mixed output; eight have one each.
#ifndef MODULES_MULTI_OSC_LAYOUT_H
#define MODULES_MULTI_OSC_LAYOUT_H

#include <cstdint>

#ifndef ZR_MULTI_OSC_WAVES
#error "ZR_MULTI_OSC_WAVES (4 or 8) must be defined by the build"
#endif

namespace multi_osc {

inline constexpr int kWaves = ZR_MULTI_OSC_WAVES;
static_assert(kWaves == 4 || kWaves == 8, "the multi-oscillator comes with 4 or 8 waves");

// The eight-wave form writes each wave to its own output; the four-wave form mixes.
inline constexpr bool kSeparateOutputs = kWaves == 8;
inline constexpr int kOutputs = kSeparateOutputs ? kWaves : 1;

}  // namespace multi_osc

#endif
