// The silence detector after every delay function, and the two static-output process
// functions.
#include <algorithm>
#include <cmath>

#include "dsp/magnitude.h"

#include "modules/big_delay/big_delay.h"

namespace big_delay {

namespace {
// The 32-bit float nearest to 1e-14, used in double arithmetic.
constexpr double kSilenceThreshold = static_cast<double>(1e-14f);
}  // namespace

// Only calls at offset 0 count, each examining a whole block of output from the buffer's
// start; when a quarter second plus the delay of output has stayed within the threshold of
// inputValue, the output turns static from the first sample after this call.
void Module::detectSilence(int32_t bufferOffset, int32_t sampleFrames) {
    if (!silenceArmed || bufferOffset != 0) return;
    const double level = inputValue;
    for (int32_t j = 0; j < blockSize; ++j) {
        if (dsp::magnitude(static_cast<double>(dlyOut[j]) - level) > kSilenceThreshold) {
            silenceCountdown = silenceReload;
            return;
        }
    }
    silenceCountdown -= blockSize;
    if (silenceCountdown <= 0) {
        setStaticProcessFunction<&Module::processStaticOutput>();
        // The 32-bit clock wraps; add in unsigned arithmetic so that the sum wraps with it.
        const auto nextClock = static_cast<int32_t>(static_cast<uint32_t>(SampleClock()) +
                                                    static_cast<uint32_t>(sampleFrames));
        outputPin->transmitStatus(nextClock, SE_STATUS_ONE_OFF);
    }
}

// inputValue is 0.0 here: the detector only runs while it is.
void Module::processStaticOutput(int32_t bufferOffset, int32_t sampleFrames) {
    countDownToSleep(sampleFrames);
    std::fill(dlyOut + bufferOffset, dlyOut + bufferOffset + sampleFrames, inputValue);
}

void Module::processSilence(int32_t bufferOffset, int32_t sampleFrames) {
    writeSilence(dlyOut, bufferOffset, sampleFrames);
    countDownToSleep(sampleFrames);
}

}  // namespace big_delay
