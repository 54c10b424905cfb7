// The spectral oscillator: the first eight harmonics of one phase, each with its own level,
// built per sample from one interpolated sine and cosine. Six render loops differ in how
// often they read pitch and levels; three sync wrappers restart the phase on rising Sync
// edges; the choice among them is made whenever an input changes status.
#ifndef MODULES_SPECTRAL_OSC8_SPECTRAL_OSC8_H
#define MODULES_SPECTRAL_OSC8_SPECTRAL_OSC8_H

#include <cstdint>

#include "frame/module_frame.h"
#include "pitch/pitch_tables.h"
#include "modules/spectral_osc8/kept_harmonics.h"

namespace spectral_osc8 {

enum Pin : int32_t {
    kPitch = 0,
    kPhase = 1,
    kSync = 2,
    kWaveOut = 3,
    kLevel1 = 4,  // .. kLevel1 + 7 = 11
    kPitchModAccuracy = 12,
    kLevelModAccuracy = 13,
    kSyncAccuracy = 14,
    kActive = 15,
    kPitchMode = 16,
    kFreqLimit = 17,
    kLimitFreq = 18,
    kSoundQuality = 19,
    kZeroLevel = 20,
    kActiveHarmonics = 21
};

// How a render loop takes its phase increment.
enum class PitchRead {
    PerCall,  // once per call: the static increment, or the first pitch sample's
    Oct,      // every sample, Oct mode (octaveIncrement with floor rounding)
    Linear    // every sample, Khz or Hz mode (pitch x linearFactor)
};

// Where a sync wrapper puts the phase on a rising edge.
enum class SyncPlacement {
    PreciseOct,     // within the sample, the edge's increment from Oct pitch
    PreciseLinear,  // within the sample, the edge's increment from Khz or Hz pitch
    Sample          // 0 on the edge sample
};

class Module : public frame::ModuleFrame {
public:
    using RenderFunction = void (Module::*)(int32_t, int32_t);

    Module(SEHostCallback hostCallback, void* reserved);

    void open() override;
    bool getPinProperties(int32_t index, SEPinProperties* properties) override;
    bool getPinTraits(int32_t index, frame::PinTraits* traits) override;
    bool getModuleTraits(frame::ModuleTraits* traits) override;
    const char* describePin(int32_t index) override;  // descriptions.cpp
    void onInputStatusChange(SEPin* pin) override;

    // The six render loops are instances of one template.
    template <PitchRead P, bool LevelsPerSample>
    void render(int32_t bufferOffset, int32_t sampleFrames);
    template <SyncPlacement S>
    void processSync(int32_t bufferOffset, int32_t sampleFrames);
    void processSilence(int32_t bufferOffset, int32_t sampleFrames);

    static constexpr RenderFunction processBasic = &Module::render<PitchRead::PerCall, false>;
    static constexpr RenderFunction processLevels = &Module::render<PitchRead::PerCall, true>;
    static constexpr RenderFunction processPitchOct = &Module::render<PitchRead::Oct, false>;
    static constexpr RenderFunction processPitchOctLevels = &Module::render<PitchRead::Oct, true>;
    static constexpr RenderFunction processPitchLinear = &Module::render<PitchRead::Linear, false>;
    static constexpr RenderFunction processPitchLinearLevels =
        &Module::render<PitchRead::Linear, true>;
    static constexpr RenderFunction processSyncPreciseOct =
        &Module::processSync<SyncPlacement::PreciseOct>;
    static constexpr RenderFunction processSyncPreciseLinear =
        &Module::processSync<SyncPlacement::PreciseLinear>;
    static constexpr RenderFunction processSyncSample = &Module::processSync<SyncPlacement::Sample>;

private:
    // What a render call settles before its first sample.
    struct CallSetup {
        CycleView cycle;
        int32_t keptHarmonics;  // harmonics 1..kept sound; the rest are removed
        double increment;       // PerCall loops only
    };
    CallSetup prepare(int32_t bufferOffset) const;
    template <PitchRead P, bool LevelsPerSample, bool PhasePerSample>
    void renderSamples(const CallSetup& setup, int32_t bufferOffset, int32_t sampleFrames);

    void pitchStep(float value);
    void reselect();

    // Pin buffers.
    float* pitchIn = nullptr;
    float* phaseIn = nullptr;
    float* syncIn = nullptr;
    float* out = nullptr;
    float* levelIn[kHarmonics] = {};
    float* freqLimitIn = nullptr;
    float* zeroLevel = nullptr;  // the nameless pin 20: zeros, the source of removed levels

    // List pins.
    int16_t pitchModAccuracy = 1;
    int16_t levelModAccuracy = 1;
    int16_t syncAccuracy = 1;
    int16_t active = 0;
    int16_t pitchMode = 0;
    int16_t limitFreq = 1;
    int16_t soundQuality = 0;
    int16_t activeHarmonics = 7;

    // Oscillator state; the values before the first status changes are this module's
    // choice: all eight harmonics, nothing streaming, levels and offsets 0.
    double phase = 0.0;             // cycles, in [0, 1) between calls
    double staticIncrement = 0.0;   // cycles per sample
    float linearFactor = 0.0f;      // increment per unit of Khz or Hz pitch
    // The pitch tables of the rate the instance opened at (those of 44100 Hz, the kit's rate
    // until set, before it opens), never of another instance's rate.
    const pitch::RateTables* pitchTables = &pitch::tablesFor(44100.0f);
    float phaseOffset = 0.0f;       // cycles (panel 10 = one cycle)
    float previousSync = -1.0f;
    float limitHz = 22050.0f;
    bool pitchStreaming = false;
    bool syncStreaming = false;
    bool phaseStreaming = false;
    float levelValues[kHarmonics] = {};
    bool levelStreaming[kHarmonics] = {};
    int32_t levelStreamingCount = 0;
    int32_t harmonicCount = kHarmonics;
    RenderFunction renderLoop = processBasic;
};

}  // namespace spectral_osc8

#endif
