// The one way to take the harmonic tables from named shared blocks and to assemble the table
// directory over them, for every table provider (the host's own, osc_link) and for the
// oscillator's bank. `acquire(name, floatCount)` asks whoever keeps the blocks and answers
// {address or null when refused, whether the block is new}; a new block is filled here before
// the next request, so a block is never read half-built.
#ifndef WAVETABLES_TABLE_DIRECTORY_H
#define WAVETABLES_TABLE_DIRECTORY_H

#include <cstdint>
#include <utility>

#include "kit/SEModule_base.h"
#include "wavetables/directory.h"
#include "wavetables/harmonic_recipes.h"

namespace wavetables {

// A module's acquirer: the kit's request for a named shared block, untied to a sample rate (-1).
inline auto sharedBlocksOf(SEModule_base& module) {
    return [&module](const char* name, int32_t floatCount) {
        float* block = nullptr;
        const bool isNew = module.acquireSharedBlock(name, &block, floatCount, -1.0f);
        return std::pair<float*, bool>{block, isNew};
    };
}

// The ten harmonic tables by waveform list index (entry 0 is left alone), filled from `sine`
// where new; a refused block leaves its entry null.
template <class Acquire>
void acquireHarmonicTables(Acquire&& acquire, const float* sine, float* (&tables)[kWaveforms]) {
    for (int w = 1; w <= kHarmonicWaveforms; ++w) {
        const std::pair<float*, bool> block = acquire(kBlockNames[w], kTableFloats);
        if (block.first != nullptr && block.second) buildHarmonicTable(w, block.first, sine);
        tables[w] = block.first;
    }
}

// The sine cycle from its own block, then the ten tables, into the 21 entries of a directory
// (the "Pulse:" waveforms 11..20 read the table of entry w - 10). False, with the directory
// left partly filled, when any block is refused: a provider then hands out no directory.
template <class Acquire>
bool buildDirectory(Acquire&& acquire, const float* (&directory)[kDirectoryEntries]) {
    const std::pair<float*, bool> sine = acquire(kSineBlockName, kSinePoints);
    if (sine.first == nullptr) return false;
    if (sine.second) buildSineTable(sine.first);
    float* tables[kWaveforms] = {};
    acquireHarmonicTables(acquire, sine.first, tables);
    directory[0] = sine.first;
    for (int w = 1; w <= kHarmonicWaveforms; ++w) {
        if (tables[w] == nullptr) return false;
        directory[w] = tables[w];
        directory[w + kHarmonicWaveforms] = tables[w];
    }
    return true;
}

}  // namespace wavetables

#endif
