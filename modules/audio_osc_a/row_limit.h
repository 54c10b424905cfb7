// The table row the frequency limit allows: how many harmonics (1..256) stay under the limit,
// from the pitch of a call's first sample.
#ifndef MODULES_AUDIO_OSC_A_ROW_LIMIT_H
#define MODULES_AUDIO_OSC_A_ROW_LIMIT_H

#include <cstdint>

#include "pitch/pitch_tables.h"

namespace osc_a {

// q = limitHz / f0 truncated toward zero: q = 0 gives 1 harmonic, 1..255 give q, and anything
// else gives 256: q >= 256, a negative q, f0 = 0 (an infinite quotient) and NaN. The quotient
// is tested in double before any conversion, so no value converts out of the 32-bit range.
inline int32_t harmonicLimit(bool limitOn, float limitHz, float p0, int pitchMode) {
    if (!limitOn) return 256;
    const double r = static_cast<double>(limitHz) / pitch::limitFrequency(p0, pitchMode);
    if (r > -1.0 && r < 1.0) return 1;                         // q = 0
    if (r >= 1.0 && r < 256.0) return static_cast<int32_t>(r);  // truncation: q = 1..255
    return 256;
}

}  // namespace osc_a

#endif
