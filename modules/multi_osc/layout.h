// The build's parameter, the number of waves, and what follows from it: the number of
// outputs and every pin index. Four waves share one mixed output; eight have one each.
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

namespace pin {
inline constexpr int32_t kRootPitch = 0;
inline constexpr int32_t kPitchRefB = 1;
inline constexpr int32_t kDriftDepth = 2;
inline constexpr int32_t kDriftRate = 3;
inline constexpr int32_t kSync = 4;
inline constexpr int32_t kSyncAccuracy = 5;
inline constexpr int32_t kOutput0 = 6;                        // "Wave.Out" / "Wave Out 1"..
inline constexpr int32_t kWaveform0 = kOutput0 + kOutputs;    // wave i at kWaveform0 + i - 1
inline constexpr int32_t kHarmonics0 = kWaveform0 + kWaves;
inline constexpr int32_t kLevel0 = kHarmonics0 + kWaves;
inline constexpr int32_t kTuning0 = kLevel0 + kWaves;
inline constexpr int32_t kPhase0 = kTuning0 + kWaves;
inline constexpr int32_t kActiveWaves = kPhase0 + kWaves;
inline constexpr int32_t kWaveQuality = kActiveWaves + 1;
inline constexpr int32_t kFreqLimit = kActiveWaves + 2;
inline constexpr int32_t kLimitSystem = kActiveWaves + 3;
inline constexpr int32_t kRemove = kActiveWaves + 4;
inline constexpr int32_t kPitchMode = kActiveWaves + 5;
inline constexpr int32_t kModAccuracy = kActiveWaves + 6;
inline constexpr int32_t kHold = kActiveWaves + 7;
inline constexpr int32_t kActive = kActiveWaves + 8;
inline constexpr int32_t kIncrementBuffer = kActiveWaves + 9;
inline constexpr int32_t kLink = kActiveWaves + 10;
inline constexpr int32_t kCount = kLink + 1;
}  // namespace pin

static_assert(pin::kActiveWaves == (kWaves == 4 ? 27 : 54));
static_assert(pin::kLink == (kWaves == 4 ? 37 : 64));

}  // namespace multi_osc

#endif
