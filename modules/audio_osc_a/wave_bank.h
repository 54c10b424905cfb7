// The oscillator's waveforms: the process-wide sine cycle and the ten harmonic tables, kept in
// named shared blocks of the host so that one bank serves every instance.
#ifndef MODULES_AUDIO_OSC_A_WAVE_BANK_H
#define MODULES_AUDIO_OSC_A_WAVE_BANK_H

#include <cstdint>

#include "kit/SEModule_base.h"
#include "wavetables/directory.h"

namespace bank {

using wavetables::kWaveforms;

// entry i = 0.5 sin(2 pi i / 512), i = 0..512; filled once per process.
extern float sineTable[wavetables::kSinePoints];
extern bool sineTableBuilt;

// Fills sineTable unless it is built already (once per process, whichever thread comes first).
void buildSineTable();

// One table a waveform slot reads: its first row and the distance between rows in floats.
// The sine table is a single row, so its stride is 0 and every harmonic count picks it.
struct WaveTable {
    const float* rows = sineTable;
    int32_t rowStride = 0;
};

// The eleven tables by "Waveform" list index. Each instance keeps its own copy of the
// addresses, taken at its own open from its own host: a process-wide copy would point into
// the blocks of whichever host opened last, and dangle once that host is gone.
struct Bank {
    WaveTable tables[kWaveforms];
};

// Asks the host for the ten harmonic blocks ("ZR_OSC_A_SAW" first), filling each one the host
// reports new before the next request. A block the host cannot supply (null address) falls
// back to the sine table, so that waveform plays a sine and no render ever reads through null.
// Needs sineTable built.
void acquireHarmonicBank(SEModule_base& module, Bank& bank);

}  // namespace bank

#endif
