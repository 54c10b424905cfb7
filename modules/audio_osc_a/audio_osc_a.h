// Oscillator A: two band-limited waveform slots from the harmonic bank, combined by one of ten
// wave modes, with exponential or linear pitch, hard sync, a frequency limit, hold and on/off.
// The render loop is chosen at every input-status change; the loops themselves are one
// template over wave mode and pitch class (render.cpp).
#ifndef MODULES_AUDIO_OSC_A_AUDIO_OSC_A_H
#define MODULES_AUDIO_OSC_A_AUDIO_OSC_A_H

#include <cstdint>

#include "frame/module_frame.h"
#include "pitch/pitch_tables.h"
#include "modules/audio_osc_a/wave_bank.h"
#include "modules/audio_osc_a/wave_modes.h"

namespace osc_a {

using bank::WaveTable;

// How the phase advances: once per call, or per sample from the Pitch input.
enum class PitchClass { Block, Linear, Octave };
// The phase a sync edge restarts from: 0, or the part of the sample after the crossing
// times that sample's increment.
enum class SyncKind { Reset, Octave, Linear };

enum Pin : int32_t {
    kPitch = 0,
    kModulation = 1,
    kSync = 2,
    kWaveOut = 3,
    kWaveformA = 4,
    kWaveformB = 5,
    kHarmonicsA = 6,
    kHarmonicsB = 7,
    kWaveMode = 8,
    kFreqLimit = 9,
    kLimitFreq = 10,
    kPitchMode = 11,
    kPitchModAccuracy = 12,
    kSyncAccuracy = 13,
    kHold = 14,
    kActive = 15
};

class Module : public frame::ModuleFrame {
public:
    using Loop = void (Module::*)(int32_t start, int32_t count);

    Module(SEHostCallback hostCallback, void* reserved);

    void open() override;
    bool getPinProperties(int32_t index, SEPinProperties* properties) override;
    bool getPinTraits(int32_t index, frame::PinTraits* traits) override;
    bool getModuleTraits(frame::ModuleTraits* traits) override;
    const char* describePin(int32_t index) override;  // descriptions.cpp
    void onInputStatusChange(SEPin* pin) override;

    // Wave modes 0..8 in each pitch class (27 loops), and "PhaseDist Ext".
    template <WaveMode M, PitchClass C>
    void render(int32_t start, int32_t count);
    void renderPhaseDistExt(int32_t start, int32_t count);
    // Splits a call at rising Sync edges and calls renderLoop for each stretch.
    template <SyncKind K>
    void sync(int32_t start, int32_t count);

    void processHold(int32_t start, int32_t count);
    void processSilence(int32_t start, int32_t count);

private:
    template <WaveMode M, PitchClass C, bool ModStreams>
    double renderStretch(const float* rowA, const float* rowB, double phi, double blockIncrement,
                         int32_t start, int32_t count);
    // The row a slot reads under a harmonic limit of n (the sine table has one row).
    static const float* row(const WaveTable& t, int32_t harmonics, int32_t n);
    void recomputeStaticIncrement();
    void selectTable(WaveTable& slot, int16_t waveform);
    // Installs the render loop (or a sync wrapper around it) for the current settings.
    void selectRenderLoop();
    // The render loop of wave mode 0..9 and pitch class 0..2 (Block, Linear, Octave).
    static Loop loopFor(int waveMode, int pitchClass);
    // The same loop as a process routine of its own.
    static SEProcessFn loopEntryFor(int waveMode, int pitchClass);

    // Pin buffers.
    float* pitchIn = nullptr;
    float* modulationIn = nullptr;
    float* syncIn = nullptr;
    float* waveOut = nullptr;
    float* freqLimitIn = nullptr;

    // List members, starting at their pins' defaults.
    int16_t waveformA = 0;
    int16_t waveformB = 0;
    int16_t harmonicsAIndex = 255;
    int16_t harmonicsBIndex = 255;
    int16_t waveMode = 0;
    int16_t limitFreq = 1;
    int16_t pitchMode = 0;
    int16_t pitchModAccuracy = 1;
    int16_t syncAccuracy = 1;
    int16_t hold = 0;
    int16_t active = 0;

    bank::Bank waveBank;
    WaveTable tableA;
    WaveTable tableB;
    double phase = 0.0;              // cycles; in [0, 1) between calls
    double staticIncrement = 0.0;    // cycles per sample of the last static pitch
    float linearFactor = 0.0f;       // increment per unit of pitch in "Khz"/"Hz" mode
    // The pitch tables of the rate the instance opened at (those of 44100 Hz, the kit's rate
    // until set, before it opens), never of another instance's rate.
    const pitch::RateTables* pitchTables = &pitch::tablesFor(44100.0f);
    bool pitchStreaming = false;
    bool syncStreaming = false;
    bool modStreaming = false;
    float modValue = 0.0f;
    float previousSync = -1.0f;
    float limitHz = 20000.0f;
    int32_t harmonicsA = 256;
    int32_t harmonicsB = 256;
    Loop renderLoop = nullptr;
};

}  // namespace osc_a

#endif
