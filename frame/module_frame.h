// The members every module shares (the output pin its status goes out on, the host's block
// size and the sleep countdown) and the protocol every module follows with them: open takes
// the block size, a static routine is installed together with its countdown, and static
// routines write silence or hold the last sample. It also answers our hosts' question for the
// module's traits and its pins' descriptions (frame/module_traits.h), which each module
// declares next to its pin table.
#ifndef FRAME_MODULE_FRAME_H
#define FRAME_MODULE_FRAME_H

#include <algorithm>
#include <cstdint>

#include "frame/module_traits.h"
#include "kit/SEModule_base.h"

namespace frame {

class ModuleFrame : public SEModule_base {
public:
    using SEModule_base::SEModule_base;

    // The kit's open (it declares and binds the pins), then blockSize. A module's own open
    // calls this first.
    void open() override {
        SEModule_base::open();
        blockSize = getBlockSize();
    }

    intptr_t dispatch(int32_t opcode, int32_t index, intptr_t value, void* pointer, float opt) override {
        if (opcode == kDescriptionOpcode) {
            const char* text = pointer != nullptr ? describePin(index) : nullptr;
            if (text == nullptr) return 0;
            *static_cast<const char**>(pointer) = text;
            return 1;
        }
        if (opcode != kTraitsOpcode) return SEModule_base::dispatch(opcode, index, value, pointer, opt);
        if (pointer == nullptr) return 0;
        if (index == kModuleTraitsIndex) return getModuleTraits(static_cast<ModuleTraits*>(pointer)) ? 1 : 0;
        return getPinTraits(index, static_cast<PinTraits*>(pointer)) ? 1 : 0;
    }

    // As getPinProperties: true while the index names a pin whose traits the module declares.
    virtual bool getPinTraits(int32_t /*index*/, PinTraits* /*traits*/) { return false; }
    virtual bool getModuleTraits(ModuleTraits* /*traits*/) { return false; }
    // The pin's description (kDescriptionOpcode), a text of the library; null for none.
    virtual const char* describePin(int32_t /*index*/) { return nullptr; }

protected:
    // Sends `status` on outputPin at the current sample clock.
    void transmitOutputStatus(int32_t status) {
        if (outputPin != nullptr) outputPin->transmitStatus(SampleClock(), status);
    }

    // Installs a routine whose output cannot change from sample to sample and arms the sleep
    // countdown with the block size.
    template <auto Routine>
    void setStaticProcessFunction() {
        setProcessFunction<Routine>();
        sleepCountdown = blockSize;
    }

    // Every call of a routine whose output is static subtracts its sample count; once the
    // countdown is 0 or less it asks the host to sleep, again on every later call. The count
    // stops falling there, so it never overflows however long the module stays static.
    void countDownToSleep(int32_t sampleFrames) {
        if (sleepCountdown > 0) sleepCountdown -= sampleFrames;
        if (sleepCountdown <= 0) requestSleep();
    }

    // Zeros into the stretch of an output.
    static void writeSilence(float* out, int32_t bufferOffset, int32_t sampleFrames) {
        std::fill(out + bufferOffset, out + bufferOffset + sampleFrames, 0.0f);
    }

    // The sample before the stretch into the whole stretch: at offset 0 that is the previous
    // block's last sample, which the host leaves at position blockSize - 1 (also after a
    // shorter block).
    void writeHeld(float* out, int32_t bufferOffset, int32_t sampleFrames) const {
        const float held = out[bufferOffset > 0 ? bufferOffset - 1 : blockSize - 1];
        std::fill(out + bufferOffset, out + bufferOffset + sampleFrames, held);
    }

    SEPin* outputPin = nullptr;
    int32_t blockSize = 0;
    int32_t sleepCountdown = 0;
};

}  // namespace frame

#endif
