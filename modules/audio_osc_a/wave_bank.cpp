#include "modules/audio_osc_a/wave_bank.h"

#include <mutex>

#include "wavetables/harmonic_recipes.h"

namespace bank {

float sineTable[wavetables::kSinePoints] = {};
bool sineTableBuilt = false;

void buildSineTable() {
    // Opens on several threads: one fills the table, the others wait for it, and no open
    // rewrites it under an instance that renders.
    static std::once_flag once;
    std::call_once(once, [] {
        wavetables::buildSineTable(sineTable);
        sineTableBuilt = true;
    });
}

void acquireHarmonicBank(SEModule_base& module, Bank& b) {
    b.tables[0] = WaveTable{sineTable, 0};
    for (int w = 1; w <= wavetables::kHarmonicWaveforms; ++w) {
        float* block = nullptr;
        // -1.0: the block is not tied to a sample rate.
        const bool isNew =
            module.acquireSharedBlock(wavetables::kBlockNames[w], &block, wavetables::kTableFloats, -1.0f);
        if (block == nullptr) {
            b.tables[w] = WaveTable{sineTable, 0};
            continue;
        }
        if (isNew) wavetables::buildHarmonicTable(w, block, sineTable);
        b.tables[w] = WaveTable{block, wavetables::kRowFloats};
    }
}

}  // namespace bank
