// The text a user gives for a pin, turned into what the host drives it with: a number (an
// audio pin's value in panel units, a list pin's list value), a list entry's text, a stream
// (sine:HZ:AMP[:OFFSET], ramp:FROM:TO, square:HZ:LOW:HIGH, noise:AMP[:SEED], wav:PATH[:CH]),
// or a timeline VALUE@SECONDS,VALUE@SECONDS,...
#ifndef HOST_PATCH_LANGUAGE_PIN_VALUE_H
#define HOST_PATCH_LANGUAGE_PIN_VALUE_H

#include <cstdint>
#include <string>

#include "host/instance.h"
#include "host/signal.h"

namespace patchlang {

struct RenderClock {
    float sampleRate = 48000.0f;
    int64_t totalSamples = 0;  // the render's length, for ramp:
    std::string baseDir;       // where relative wav: paths are looked up first
};

// Throws host::Error with one line naming the pin and what is wrong.
host::InputPlan parsePinValue(const host::PinInfo& pin, const std::string& text, const RenderClock& clock);

// "NAME=VALUE", split at the last "=" (a pin name may itself hold "=").
std::pair<std::string, std::string> splitPinAssignment(const std::string& assignment);

// The longest render, in samples: every clock and length stays exact in a double (below 2^53).
inline constexpr int64_t kLongestRenderSamples = 9'000'000'000'000'000;

// A clock in samples from seconds, to the nearest sample; throws for negative or bad input and
// beyond kLongestRenderSamples.
int64_t secondsToClock(const std::string& seconds, float sampleRate);

}  // namespace patchlang

#endif
