// The arithmetic of each wave mode: one output sample from the two slots' rows, the running
// phase (cycles) and the modulation value x. All in double; the caller rounds to float.
// V is double for one sample or Pair for two (lane by lane the same operations).
#ifndef MODULES_AUDIO_OSC_A_WAVE_MODES_H
#define MODULES_AUDIO_OSC_A_WAVE_MODES_H

#include "modules/audio_osc_a/lookup_pair.h"
#include "modules/audio_osc_a/table_lookup.h"

namespace osc_a {

// "Wave Mode" list order; "PhaseDist Ext" (9) has a loop of its own.
enum class WaveMode {
    Single,           // A(phi + x)
    Sum,              // A(phi + x) + B(phi + x)
    Difference,       // A(phi + x) - B(phi + x)
    Mix,              // A(phi) (1 - x) + B(phi) x
    WidthSum,         // A(phi) + B(phi + x)
    WidthDifference,  // A(phi) - B(phi + x)
    Ring,             // 2 A(phi) B(phi + x)
    RingPlusA,        // A(phi) + 2 A(phi) B(phi + x)
    PhaseDistort      // A(phi + x B(phi))
};
inline constexpr int kWaveModeLoops = 9;

template <WaveMode M, class V>
inline V waveSample(const float* rowA, const float* rowB, V phi, V x) {
    if constexpr (M == WaveMode::Single) {
        return lookup(rowA, phi + x);
    } else if constexpr (M == WaveMode::Sum || M == WaveMode::Difference) {
        const auto p = locate(phi + x);  // both slots share one index and fraction
        if constexpr (M == WaveMode::Sum) return read(rowA, p) + read(rowB, p);
        else return read(rowA, p) - read(rowB, p);
    } else if constexpr (M == WaveMode::Mix) {
        const auto p = locate(phi);
        return read(rowA, p) * (1.0 - x) + read(rowB, p) * x;
    } else if constexpr (M == WaveMode::WidthSum) {
        return lookup(rowA, phi) + lookup(rowB, phi + x);
    } else if constexpr (M == WaveMode::WidthDifference) {
        return lookup(rowA, phi) - lookup(rowB, phi + x);
    } else if constexpr (M == WaveMode::Ring) {
        return 2.0 * lookup(rowA, phi) * lookup(rowB, phi + x);
    } else if constexpr (M == WaveMode::RingPlusA) {
        const V a = lookup(rowA, phi);
        return a + 2.0 * a * lookup(rowB, phi + x);
    } else {
        return lookup(rowA, phi + x * lookup(rowB, phi));
    }
}

}  // namespace osc_a

#endif
