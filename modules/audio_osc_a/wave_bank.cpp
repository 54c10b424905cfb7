#include "modules/audio_osc_a/wave_bank.h"

#include <mutex>

#include "wavetables/harmonic_recipes.h"
#include "wavetables/table_directory.h"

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
    float* tables[wavetables::kWaveforms] = {};
    wavetables::acquireHarmonicTables(wavetables::sharedBlocksOf(module), sineTable, tables);
    b.tables[0] = WaveTable{sineTable, 0};
    for (int w = 1; w <= wavetables::kHarmonicWaveforms; ++w)
        b.tables[w] = tables[w] != nullptr ? WaveTable{tables[w], wavetables::kRowFloats} : WaveTable{sineTable, 0};
}

}  // namespace bank
