// The members every module shares: the output pin its status goes out on, the host's block
// size and the sleep countdown.
#ifndef FRAME_MODULE_FRAME_H
#define FRAME_MODULE_FRAME_H

#include <cstdint>

#include "kit/SEModule_base.h"

namespace frame {

class ModuleFrame : public SEModule_base {
public:
    using SEModule_base::SEModule_base;

protected:
    // Sends `status` on outputPin at the current sample clock.
    void transmitOutputStatus(int32_t status) {
        if (outputPin != nullptr) outputPin->transmitStatus(SampleClock(), status);
    }

    // Every call of a routine whose output is static subtracts its sample count; once the
    // countdown is 0 or less it asks the host to sleep, again on every later call. The count
    // stops falling there, so it never overflows however long the module stays static.
    void countDownToSleep(int32_t sampleFrames) {
        if (sleepCountdown > 0) sleepCountdown -= sampleFrames;
        if (sleepCountdown <= 0) requestSleep();
    }

    SEPin* outputPin = nullptr;
    int32_t blockSize = 0;
    int32_t sleepCountdown = 0;
};

}  // namespace frame

#endif
