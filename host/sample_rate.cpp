#include "host/sample_rate.h"

#include <cmath>

#include "host/error.h"
#include "host/pin_text.h"

namespace host {

std::optional<std::string> sampleRateFault(double hz) {
    // The comparisons are false for NaN, so a NaN is refused too.
    if (hz >= kLowestSampleRate && hz <= kHighestSampleRate && hz == std::floor(hz)) return std::nullopt;
    return "sample rate " + numberText(hz) + " Hz is not a whole number of hertz from " +
           std::to_string(kLowestSampleRate) + " to " + std::to_string(kHighestSampleRate);
}

void requireSampleRate(double hz) {
    if (auto fault = sampleRateFault(hz)) throw Error(*fault);
}

}  // namespace host
