// Phase and fade lengths in samples from the time pins' sample values (seconds / 10), and the
// drop-out level as the cycle uses it.
#ifndef MODULES_LINE_DROP_LENGTHS_H
#define MODULES_LINE_DROP_LENGTHS_H

#include <cfloat>
#include <cstdint>

namespace line_drop {

// Samples of a phase: value x secondsScale, formed in double (the product of two floats is
// exact there) and truncated toward zero. The product is clamped to the int32 range first and
// a NaN gives 0, so that no value converts out of range (that conversion is undefined);
// a length of 0 or less leaves its phase out of the cycle.
inline int32_t phaseLengthSamples(float timeValue, float secondsScale) {
    const double samples = static_cast<double>(timeValue) * static_cast<double>(secondsScale);
    if (!(samples == samples)) return 0;
    if (samples >= 2147483647.0) return INT32_MAX;
    if (samples <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(samples);  // truncation toward zero
}

// Samples of one fade, stored as a 32-bit float; a fade of 0 or less (also a NaN, or a
// product that rounds to 0 as a float) becomes one sample, so the gain jumps in one step.
// A product beyond the float range is held at the largest float rather than converted out
// of range.
inline float fadeLengthSamples(float timeValue, float secondsScale) {
    const double samples = static_cast<double>(timeValue) * static_cast<double>(secondsScale);
    if (!(samples > 0.0)) return 1.0f;
    const float stored = samples >= static_cast<double>(FLT_MAX) ? FLT_MAX : static_cast<float>(samples);
    return stored > 0.0f ? stored : 1.0f;
}

// The gain the drop-out phase falls to. A level above full level (1.0, far outside the
// pin's 0..5 panel range) would make the fade step negative, so that the active phase
// lowers the gain without bound and a later step can form inf - inf; a NaN level would
// poison the gain for good. Both are folded: above 1.0 becomes 1.0, NaN becomes 0.0, and
// -inf the lowest float, so the gain always stays finite, between the level and 1.0.
inline float foldDropLevel(float level) {
    if (!(level == level)) return 0.0f;
    if (level > 1.0f) return 1.0f;
    return level < -FLT_MAX ? -FLT_MAX : level;
}

// Gain change per sample during a fade, worked out at status changes so that no division
// runs per sample. Formed in double and stored as a float. With a folded level (at most 1.0)
// and a fade length above 0 the step is 0 or more; a step beyond the float range (a fade far
// shorter than a sample) is held at the largest float, which still lands on either level in
// one sample.
inline float fadeStepPerSample(float dropLevel, float fadeLength) {
    const double step = (1.0 - static_cast<double>(dropLevel)) / static_cast<double>(fadeLength);
    return step >= static_cast<double>(FLT_MAX) ? FLT_MAX : static_cast<float>(step);
}

}  // namespace line_drop

#endif
