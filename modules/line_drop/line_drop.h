// Line drop: lets its input through and, over and over, lowers its level for a while. A cycle
// of an active phase (the gain rises towards 1.0) and a drop-out phase (it falls towards the
// drop-out level), with linear fades; a static input gets exact status reports of where the
// output turns static and streams again, a static zero input gives silence and sleep.
#ifndef MODULES_LINE_DROP_LINE_DROP_H
#define MODULES_LINE_DROP_LINE_DROP_H

#include <cstdint>

#include "frame/module_frame.h"
#include "modules/line_drop/gain_product.h"

namespace line_drop {

// What the In pin carries while the cycle runs; one cycle routine is built per kind.
enum class InputKind {
    Streaming,  // a new In sample every sample; no status reports
    Static      // In read once per call; reports where fades end and phases begin
};

enum Pin : int32_t {
    kIn = 0,
    kOut = 1,
    kActiveTime = 2,
    kDropOutTime = 3,
    kDropOutLevel = 4,
    kFadeTime = 5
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

    void processSilent(int32_t bufferOffset, int32_t sampleFrames);
    template <InputKind K>
    void processCycle(int32_t bufferOffset, int32_t sampleFrames);

    static constexpr SEProcessFn processStreamingInput = &processEntry<&Module::processCycle<InputKind::Streaming>>;
    static constexpr SEProcessFn processStaticInput = &processEntry<&Module::processCycle<InputKind::Static>>;

private:
    // The cycle over one call, its products formed as P says (gain_product.h).
    template <InputKind K, Products P>
    void runCycle(int32_t bufferOffset, int32_t sampleFrames);
    // One run of samples inside a single phase (no phase boundary within it); `clock` is the
    // sample clock of its first sample, `x` the static input (Static only).
    template <InputKind K, Products P>
    void renderActive(const float* in, float* out, int32_t count, float x, uint32_t clock);
    template <InputKind K, Products P>
    void renderDrop(const float* in, float* out, int32_t count, float x, uint32_t clock);
    // Transmits `status` on the Out pin at a sample clock counted modulo 2^32 like the host's.
    void reportAt(uint32_t clock, int32_t status);

    // Pin buffers.
    float* in = nullptr;
    float* out = nullptr;
    float* activeTime = nullptr;
    float* dropOutTime = nullptr;
    float* dropOutLevel = nullptr;
    float* fadeTime = nullptr;

    float secondsScale = 0.0f;  // sample rate x 10: samples per unit of a time pin's sample value
    float envelope = 0.0f;      // the gain applied to In
    float fadeStep = 0.0f;      // gain change per sample during a fade
    // Fade duration in samples. It starts at one sample, not 0, so that a Drop Out Level
    // change arriving before the first Fade Time change still gives a finite fadeStep.
    float fadeLength = 1.0f;
    float dropLevel = 0.0f;     // gain the drop-out phase falls to
    bool inputSilent = false;   // In is a static zero: processSilent, output static
    int32_t activeLength = 0;   // samples in the active phase
    int32_t dropLength = 0;     // samples in the drop-out phase
    int32_t activeCount = 0;    // samples of the active phase already rendered
    int32_t dropCount = 0;      // samples of the drop-out phase already rendered
};

}  // namespace line_drop

#endif
