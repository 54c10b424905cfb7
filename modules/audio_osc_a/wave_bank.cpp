#include "modules/audio_osc_a/wave_bank.h"

namespace bank {

float sineTable[kSinePoints] = {};
bool sineTableBuilt = false;

void buildSineTable() {
    if (sineTableBuilt) return;
    bank::buildSineTable(sineTable);
    sineTableBuilt = true;
}

namespace {
// Scratch for the amplitudes of the waveform being filled (only during open).
float harmonicAmplitudesScratch[kRows];
}  // namespace

void acquireHarmonicBank(SEModule_base& module, Bank& b) {
    b.tables[0] = WaveTable{sineTable, 0};
    for (int w = 1; w <= kHarmonicWaveforms; ++w) {
        float* block = nullptr;
        // -1.0: the block is not tied to a sample rate.
        const bool isNew = module.acquireSharedBlock(kBlockNames[w], &block, kTableFloats, -1.0f);
        if (block == nullptr) {
            b.tables[w] = WaveTable{sineTable, 0};
            continue;
        }
        if (isNew) {
            harmonicAmplitudes(w, harmonicAmplitudesScratch);
            normaliseAmplitudes(harmonicAmplitudesScratch);
            fillHarmonicTable(block, harmonicAmplitudesScratch, sineTable);
        }
        b.tables[w] = WaveTable{block, kRowLength};
    }
}

}  // namespace bank
