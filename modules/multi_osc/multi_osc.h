// The multi-oscillator: kWaves waves on one root pitch, each with its own waveform, harmonic
// count, level, tuning ratio and phase or pulse width, sharing the analogue drift, the sync
// input and the frequency limit. With four waves it mixes them into "Wave.Out"; with eight
// each wave has its own output. Its tables come through "ZR_Osc_Link" from a table provider.
#ifndef MODULES_MULTI_OSC_MULTI_OSC_H
#define MODULES_MULTI_OSC_MULTI_OSC_H

#include <cstdint>

#include "frame/module_frame.h"
#include "pitch/pitch_tables.h"
#include "modules/multi_osc/drift.h"
#include "modules/multi_osc/layout.h"
#include "modules/multi_osc/noise.h"

namespace multi_osc {

// The pin indices follow from the wave count.
namespace pin {
inline constexpr int32_t kRootPitch = 0;
inline constexpr int32_t kPitchRefB = 1;
inline constexpr int32_t kDriftDepth = 2;
inline constexpr int32_t kDriftRate = 3;
inline constexpr int32_t kSync = 4;
inline constexpr int32_t kSyncAccuracy = 5;
inline constexpr int32_t kOutput0 = 6;                        // "Wave.Out" / "Wave Out 1"..
inline constexpr int32_t kWaveform0 = kOutput0 + kOutputs;    // wave i at kWaveform0 + i - 1
inline constexpr int32_t kHarmonics0 = kWaveform0 + kWaves;
inline constexpr int32_t kLevel0 = kHarmonics0 + kWaves;
inline constexpr int32_t kTuning0 = kLevel0 + kWaves;
inline constexpr int32_t kPhase0 = kTuning0 + kWaves;
inline constexpr int32_t kActiveWaves = kPhase0 + kWaves;
inline constexpr int32_t kWaveQuality = kActiveWaves + 1;
inline constexpr int32_t kFreqLimit = kActiveWaves + 2;
inline constexpr int32_t kLimitSystem = kActiveWaves + 3;
inline constexpr int32_t kRemove = kActiveWaves + 4;
inline constexpr int32_t kPitchMode = kActiveWaves + 5;
inline constexpr int32_t kModAccuracy = kActiveWaves + 6;
inline constexpr int32_t kHold = kActiveWaves + 7;
inline constexpr int32_t kActive = kActiveWaves + 8;
inline constexpr int32_t kIncrementBuffer = kActiveWaves + 9;
inline constexpr int32_t kLink = kActiveWaves + 10;
inline constexpr int32_t kCount = kLink + 1;
}  // namespace pin

static_assert(pin::kActiveWaves == (kWaves == 4 ? 27 : 54));
static_assert(pin::kLink == (kWaves == 4 ? 37 : 64));

// How often a render routine reads the pitch, tuning and phase inputs.
enum class Routine { BlockRate, PerSamplePitch, PerSampleAll };
// How a streaming sync input resets the phases at a rising edge.
enum class SyncKind { Octave, Linear, Reset };

class Module : public frame::ModuleFrame {
public:
    Module(SEHostCallback hostCallback, void* reserved);

    void open() override;
    bool getPinProperties(int32_t index, SEPinProperties* properties) override;
    bool getPinTraits(int32_t index, frame::PinTraits* traits) override;
    bool getModuleTraits(frame::ModuleTraits* traits) override;
    const char* describePin(int32_t index) override;  // descriptions.cpp
    void onInputStatusChange(SEPin* pin) override;

    // The render routines (render.cpp) and the sync process functions around them.
    template <Routine R>
    void render(int32_t bufferOffset, int32_t sampleFrames);
    template <SyncKind K>
    void sync(int32_t bufferOffset, int32_t sampleFrames);
    // The static-output process functions.
    void processSilence(int32_t bufferOffset, int32_t sampleFrames);
    void processHold(int32_t bufferOffset, int32_t sampleFrames);

    static constexpr auto renderBlockRate = &Module::render<Routine::BlockRate>;
    static constexpr auto renderPerSamplePitch = &Module::render<Routine::PerSamplePitch>;
    static constexpr auto renderPerSampleAll = &Module::render<Routine::PerSampleAll>;
    static constexpr auto syncOctave = &Module::sync<SyncKind::Octave>;
    static constexpr auto syncLinear = &Module::sync<SyncKind::Linear>;
    static constexpr auto syncReset = &Module::sync<SyncKind::Reset>;

private:
    using RenderFunction = void (Module::*)(int32_t, int32_t);

    // Status handling (multi_osc.cpp).
    void updateRootIncrement(float p);
    void holdStep();
    void activeStep();
    void transmitModuleStatus(int32_t status);
    void outputStatusRefresh();
    void levelStatusStep(int w);
    void choosePath();
    bool holdOn() const { return holdList != 0; }
    bool linearPitchMode() const { return pitchMode == 1 || pitchMode == 2; }
    int waveCount() const;

    // Rendering (render.cpp).
    template <Routine R>
    void renderWave(int w, const float* const* directory, double referenceHz, double c10,
                    int32_t offset, int32_t count);
    template <Routine R, bool Add>
    void renderWaveInto(int w, int kind, const float* table, double c10, float* out,
                        int32_t offset, int32_t count);
    double callIncrement(int32_t offset, float drift) const;
    void fillIncrementBuffer(int32_t start, int32_t count, float drift);
    template <SyncKind K>
    void resetPhases(int32_t at, float prev, float cur);
    void silenceOutputs(int32_t offset, int32_t count);

    // --- pin members ---
    float* rootPitch = nullptr;
    float* pitchRefB = nullptr;
    float* driftDepth = nullptr;
    int16_t driftRateList = 0;
    float* syncIn = nullptr;
    int16_t syncAccuracy = 0;
    float* outputs[kOutputs] = {};
    int16_t waveform[kWaves] = {};
    int16_t harmonicsList[kWaves] = {};
    float* levelIn[kWaves] = {};
    float* tuningIn[kWaves] = {};
    float* phaseIn[kWaves] = {};
    int16_t activeWaves = 1;
    int16_t waveQuality = 1;
    float* freqLimit = nullptr;
    int16_t limitSystem = 1;
    int16_t removeFlag = 0;
    int16_t pitchMode = 0;
    int16_t modAccuracy = 1;
    int16_t holdList = 0;
    int16_t activeList = 0;
    float* incrementBuffer = nullptr;
    intptr_t tableDirectory = 0;

    // --- instance state (waves 0-based here: wave i is index i - 1) ---
    float sampleRate = 44100.0f;
    float levelValue[kWaves] = {};
    bool tuningStreaming[kWaves] = {};
    bool phaseStreaming[kWaves] = {};
    int maxHarmonics[kWaves];
    float limitHz = 20000.0f;
    double rootIncrement = 0.0;
    float linearFactor = 0.0f;
    // The pitch tables of the rate the instance opened at (those of 44100 Hz, the kit's rate
    // until set, before it opens), never of another instance's rate.
    const pitch::RateTables* pitchTables = &pitch::tablesFor(44100.0f);
    bool rootStreaming = false;
    double phase[kWaves] = {};
    Drift drift;
    bool syncStreaming = false;
    float previousSync = -1.0f;
    NoiseGenerator noise;
    NoiseSeedSlot seedSlot;
    bool moduleActive = false;
    bool linkConnected = false;
    int streamingPitchCount = 0;
    int streamingPhaseCount = 0;
    RenderFunction renderLoop = renderBlockRate;
    SEPin* outputPins[kOutputs] = {};
    int32_t flushCounter[kWaves] = {};
    bool zeroAtBlockStart[kOutputs] = {};  // an output zeroed only from a refresh in mid-block
};

}  // namespace multi_osc

#endif
