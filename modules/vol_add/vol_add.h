// Volume adjust and adder: Out = Signal_In x level (or level squared) + Add, through one of
// ten process functions chosen whenever an input changes status.
#ifndef MODULES_VOL_ADD_VOL_ADD_H
#define MODULES_VOL_ADD_VOL_ADD_H

#include <cstdint>

#include "frame/module_frame.h"
#include "modules/vol_add/kernels.h"

namespace vol_add {


enum Pin : int32_t { kSignalIn = 0, kLevel = 1, kAdd = 2, kOut = 3, kVolumeMode = 4 };

class Module : public frame::ModuleFrame {
public:
    Module(SEHostCallback hostCallback, void* reserved);

    void open() override;
    bool getPinProperties(int32_t index, SEPinProperties* properties) override;
    bool getPinTraits(int32_t index, frame::PinTraits* traits) override;
    bool getModuleTraits(frame::ModuleTraits* traits) override;
    const char* describePin(int32_t index) override;  // descriptions.cpp
    void onInputStatusChange(SEPin* pin) override;

    template <Formula F>
    void process(int32_t bufferOffset, int32_t sampleFrames);

    static constexpr SEProcessFn processZero = &processEntry<&Module::process<Formula::Zero>>;
    static constexpr SEProcessFn processCopyAdd = &processEntry<&Module::process<Formula::CopyAdd>>;
    static constexpr SEProcessFn processCopySignal = &processEntry<&Module::process<Formula::CopySignal>>;
    static constexpr SEProcessFn processScale = &processEntry<&Module::process<Formula::Scale>>;
    static constexpr SEProcessFn processScaleSquared = &processEntry<&Module::process<Formula::ScaleSquared>>;
    static constexpr SEProcessFn processGainPlusAdd = &processEntry<&Module::process<Formula::GainPlusAdd>>;
    static constexpr SEProcessFn processScaleAdd = &processEntry<&Module::process<Formula::ScaleAdd>>;
    static constexpr SEProcessFn processScaleSquaredAdd = &processEntry<&Module::process<Formula::ScaleSquaredAdd>>;
    static constexpr SEProcessFn processScaleAddValue = &processEntry<&Module::process<Formula::ScaleAddValue>>;
    static constexpr SEProcessFn processScaleSquaredAddValue = &processEntry<&Module::process<Formula::ScaleSquaredAddValue>>;

private:
    void selectProcessFunction();

    // Pin buffers and list members.
    float* signalIn = nullptr;
    float* level = nullptr;
    float* add = nullptr;
    float* out = nullptr;
    int16_t volumeMode = 0;  // 0 Linear, anything else Analogue

    // Constants of the static inputs; the substitutes 1.0 / 2.0 stand in while an input streams
    // so that the selection's tests for 0 and 1 fail for it.
    float signalValue = 0.0f;
    float levelValue = 0.0f;
    float addValue = 0.0f;
    float gain = 0.0f;
    bool signalStreaming = false;
    bool levelStreaming = false;
    bool addStreaming = false;
    bool sleepArmed = false;
};

}  // namespace vol_add

#endif
