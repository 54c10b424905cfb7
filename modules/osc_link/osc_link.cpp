// Open: the tables from the host's shared blocks, the directory over them, and its address on
// the output; then the module sleeps.
#include "modules/osc_link/osc_link.h"

#include <algorithm>
#include <iterator>

#include "wavetables/table_directory.h"

namespace osc_link {

Module::Module(SEHostCallback hostCallback, void* reserved)
    : frame::ModuleFrame(hostCallback, reserved) {}

bool Module::acquireTables() {
    // The harmonic blocks are the oscillator bank's own, so audio_osc_a in the same host
    // shares them too.
    return wavetables::buildDirectory(wavetables::sharedBlocksOf(*this), directory);
}

void Module::open() {
    ModuleFrame::open();
    outputPin = getPin(kLink);
    // A host without shared blocks gets no directory: the link carries 0 and the oscillators
    // wired to it stay silent (they never read through a null directory).
    link = 0;
    if (acquireTables()) {
        // The directory's entries are addresses, in a block of whole floats; a block that does
        // not hold addresses aligned keeps the instance's own copy in use.
        constexpr auto floats = static_cast<int32_t>((sizeof directory + sizeof(float) - 1) / sizeof(float));
        float* block = nullptr;
        const bool isNew = acquireSharedBlock(wavetables::kDirectoryBlockName, &block, floats, -1.0f);
        if (block != nullptr && reinterpret_cast<uintptr_t>(block) % alignof(const float*) == 0) {
            sharedDirectory = reinterpret_cast<const float**>(block);
            // Every provider of the host fills it with the same addresses.
            if (isNew) std::copy(std::begin(directory), std::end(directory), sharedDirectory);
            link = reinterpret_cast<intptr_t>(sharedDirectory);
        } else {
            link = reinterpret_cast<intptr_t>(&directory[0]);
        }
    }
    // The value travels with the status: the host copies it into every wired input now.
    transmitOutputStatus(SE_STATUS_ONE_OFF);
    setStaticProcessFunction<&Module::processIdle>();
}

// Nothing to write: the link is no audio. The countdown lets the host stop calling.
void Module::processIdle(int32_t, int32_t sampleFrames) { countDownToSleep(sampleFrames); }

}  // namespace osc_link
