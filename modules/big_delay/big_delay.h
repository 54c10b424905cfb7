// Big delay: a mono delay line of up to 174 seconds whose feedback path runs through a
// one-pole low-pass damping filter, with three time modes, a silence detector that lets the
// module sleep and a poly reset that clears the memory on a new note.
#ifndef MODULES_BIG_DELAY_BIG_DELAY_H
#define MODULES_BIG_DELAY_BIG_DELAY_H

#include <cstdint>
#include <memory>

#include "frame/module_frame.h"
#include "modules/big_delay/delay_kernel.h"
#include "modules/big_delay/rate_scales.h"

namespace big_delay {

enum Pin : int32_t {
    kAudioIn = 0,
    kDelayTime = 1,
    kFeedback = 2,
    kDamping = 3,
    kMode = 4,
    kActive = 5,
    kDlyOut = 6,
    kMaxDelay = 7,
    kTimeMode = 8,
    kSleepMode = 9,
    kMonoMode = 10,
    kGate = 11
};

class Module : public frame::ModuleFrame {
public:
    Module(SEHostCallback hostCallback, void* reserved);

    void open() override;
    bool getPinProperties(int32_t index, SEPinProperties* properties) override;
    bool getPinTraits(int32_t index, frame::PinTraits* traits) override;
    bool getModuleTraits(frame::ModuleTraits* traits) override;
    const char* describePin(int32_t index) override;  // descriptions.cpp
    void onInputStatusChange(SEPin* pin) override;
    void onResume() override;

    // The seven delay functions, each one instance of the loop (delay_kernel.h).
    template <TimeSource T, ReadKind R, FeedbackSource F>
    void processDelay(int32_t bufferOffset, int32_t sampleFrames) {
        const int32_t o = bufferOffset;
        DelayLine line{delayMemory.get(), memoryMask, writeIndex, filterState};
        const DelayStretch stretch{audioIn + o, delayTime + o, feedback + o, damping + o, dlyOut + o, sampleFrames};
        const DelayConstants constants{timeScale, delayTimeValue, dampingValue, feedbackValue};
        if (allFinite(stretch.in, sampleFrames)) runDelay<T, R, F, InputCheck::Finite>(line, stretch, constants);
        else runDelay<T, R, F, InputCheck::Masked>(line, stretch, constants);
        writeIndex = line.writeIndex;
        filterState = line.filterState;
        detectSilence(bufferOffset, sampleFrames);
    }
    void processStaticOutput(int32_t bufferOffset, int32_t sampleFrames);
    void processSilence(int32_t bufferOffset, int32_t sampleFrames);

    static constexpr SEProcessFn processStaticTime =
        &processEntry<&Module::processDelay<TimeSource::PerCall, ReadKind::Whole, FeedbackSource::None>>;
    static constexpr SEProcessFn processStaticTimeFeedback =
        &processEntry<&Module::processDelay<TimeSource::PerCall, ReadKind::Whole, FeedbackSource::PerSample>>;
    static constexpr SEProcessFn processFixedTime =
        &processEntry<&Module::processDelay<TimeSource::Fixed, ReadKind::Interpolated, FeedbackSource::None>>;
    static constexpr SEProcessFn processFixedTimeFeedback =
        &processEntry<&Module::processDelay<TimeSource::Fixed, ReadKind::Interpolated, FeedbackSource::Constant>>;
    static constexpr SEProcessFn processModulatedTime =
        &processEntry<&Module::processDelay<TimeSource::PerSample, ReadKind::Interpolated, FeedbackSource::None>>;
    static constexpr SEProcessFn processModulatedTimeFeedback =
        &processEntry<&Module::processDelay<TimeSource::PerSample, ReadKind::Interpolated, FeedbackSource::Constant>>;
    static constexpr SEProcessFn processModulatedAll =
        &processEntry<&Module::processDelay<TimeSource::PerSample, ReadKind::Interpolated, FeedbackSource::PerSample>>;

    // A read-only view of the delay state, for the tests (the ring's position is not
    // observable in the output once the memory is zeroed).
    struct Inspection {
        const float* memory;
        uint32_t memorySize;
        uint32_t writeIndex;
        float filterState;
        int32_t silenceReload;
    };
    Inspection inspect() const {
        return {delayMemory.get(), memorySize, writeIndex, filterState, silenceReload};
    }

private:

    void switchOff();
    bool allocateMemory();
    void selectTimeScale();
    void reselect();
    SEProcessFn chooseDelayFunction() const;
    void polyReset(SEPin* gate);
    void detectSilence(int32_t bufferOffset, int32_t sampleFrames);

    // Pin buffers and list members.
    float* audioIn = nullptr;
    float* delayTime = nullptr;
    float* feedback = nullptr;
    float* damping = nullptr;
    float* dlyOut = nullptr;
    float* gate = nullptr;
    int16_t mode = 0;       // 0 Static Time, anything else Modulated Time
    int16_t active = 0;     // 0 OFF
    int16_t maxDelay = 0;   // display only, never read
    int16_t timeMode = 0;   // 0 Time(s), 1 Time(ms), 2 Samples
    int16_t sleepMode = 0;  // 0 OFF
    int16_t monoMode = 0;   // 1 On, 0 Off

    // The delay memory: a ring of memorySize samples; the sample written k samples ago lies
    // at (writeIndex + k) & memoryMask, because the write position moves downward.
    std::unique_ptr<float[]> delayMemory;
    uint32_t memorySize = 0;
    uint32_t memoryMask = 0;
    uint32_t writeIndex = 0;
    float filterState = 0.0f;  // the damping filter's output, kept between calls

    rate::Scales scales;     // of the rate the instance opened at
    float timeScale = 0.0f;  // delay in samples per unit of Delay_Time sample value
    float inputValue = 0.0f;      // 1.0 while Audio_In streams
    float delayTimeValue = 0.0f;
    float feedbackValue = 0.0f;   // 1.0 while Fbk streams
    float dampingValue = 0.0f;    // the last static Damping value
    bool delayTimeStreaming = false;
    bool feedbackStreaming = false;
    bool dampingStreaming = false;

    bool silenceArmed = false;
    int32_t silenceCountdown = 0;  // samples of silent output still needed
    int32_t silenceReload = 0;
    bool resetPending = false;     // Mono Mode: the next positive gate may clear the memory
};

}  // namespace big_delay

#endif
