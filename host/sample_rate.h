// The sample rates every host of ours plays (modhost, the browser playground, the LV2 bridge):
// a whole number of hertz from 8000 to 384000. 8 kHz is the lowest rate the validator proves
// every module at; up to 384 kHz big_delay's memory (2^26 samples at most) holds its 174 s.
// The host library itself (host::Patch) takes a wider span, so that the validator can render
// beyond these rates.
#ifndef HOST_SAMPLE_RATE_H
#define HOST_SAMPLE_RATE_H

#include <optional>
#include <string>

namespace host {

inline constexpr int kLowestSampleRate = 8000;
inline constexpr int kHighestSampleRate = 384000;

// Nothing when `hz` is such a rate; else one line naming it and the rule.
std::optional<std::string> sampleRateFault(double hz);
// Throws host::Error with that line.
void requireSampleRate(double hz);

}  // namespace host

#endif
