// The table link: the provider the multi-oscillators read their waveforms from. Its one output,
// "ZR_Osc_Link", carries the address of a table directory (wavetables/directory.h) over the
// host's named shared blocks, filled once per host, so that any number of links and oscillators
// in one host cost one set of tables. The directory itself is a shared block of the host too:
// it lives as long as the host's tables, so no oscillator can hold an address that outlives
// what it names, whichever instance goes first. No audio: once open it only asks to sleep.
#ifndef MODULES_OSC_LINK_OSC_LINK_H
#define MODULES_OSC_LINK_OSC_LINK_H

#include <cstdint>

#include "frame/module_frame.h"
#include "wavetables/directory.h"

namespace osc_link {

enum Pin : int32_t { kLink = 0 };

class Module : public frame::ModuleFrame {
public:
    Module(SEHostCallback hostCallback, void* reserved);

    void open() override;
    bool getPinProperties(int32_t index, SEPinProperties* properties) override;
    bool getPinTraits(int32_t index, frame::PinTraits* traits) override;
    bool getModuleTraits(frame::ModuleTraits* traits) override;
    const char* describePin(int32_t index) override;  // descriptions.cpp

    void processIdle(int32_t bufferOffset, int32_t sampleFrames);

private:
    // Fills directory from the host's blocks; false when the host supplies none.
    bool acquireTables();

    intptr_t link = 0;  // the output's value: the directory's address, or 0 without tables
    const float* directory[wavetables::kDirectoryEntries] = {};
    const float** sharedDirectory = nullptr;  // the host's block holding a copy of directory
};

}  // namespace osc_link

#endif
