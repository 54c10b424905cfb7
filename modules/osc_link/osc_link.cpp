// Open: the tables from the host's shared blocks, the directory over them, and its address on
// the output; then the module sleeps.
#include "modules/osc_link/osc_link.h"

#include "wavetables/harmonic_recipes.h"

namespace osc_link {

Module::Module(SEHostCallback hostCallback, void* reserved)
    : frame::ModuleFrame(hostCallback, reserved) {}

bool Module::acquireTables() {
    using namespace wavetables;
    // -1: the blocks are not tied to a sample rate. The harmonic blocks are the oscillator
    // bank's own, so audio_osc_a in the same host shares them too.
    float* sine = nullptr;
    if (acquireSharedBlock(kSineBlockName, &sine, kSinePoints, -1.0f)) buildSineTable(sine);
    if (sine == nullptr) return false;
    directory[0] = sine;
    for (int w = 1; w <= kHarmonicWaveforms; ++w) {
        float* table = nullptr;
        if (acquireSharedBlock(kBlockNames[w], &table, kTableFloats, -1.0f)) buildHarmonicTable(w, table, sine);
        if (table == nullptr) return false;
        directory[w] = table;
        directory[w + kHarmonicWaveforms] = table;  // "Pulse:" reads the plain waveform's table
    }
    return true;
}

void Module::open() {
    ModuleFrame::open();
    outputPin = getPin(kLink);
    // A host without shared blocks gets no directory: the link carries 0 and the oscillators
    // wired to it stay silent (they never read through a null directory).
    link = acquireTables() ? reinterpret_cast<intptr_t>(&directory[0]) : 0;
    // The value travels with the status: the host copies it into every wired input now.
    transmitOutputStatus(SE_STATUS_ONE_OFF);
    setStaticProcessFunction<&Module::processIdle>();
}

// Nothing to write: the link is no audio. The countdown lets the host stop calling.
void Module::processIdle(int32_t, int32_t sampleFrames) { countDownToSleep(sampleFrames); }

}  // namespace osc_link
