// What the bridge reads from the features a host passes to instantiate: the block length
// (buf-size options, through the URID map), the worker's scheduler and the log. Every one is
// optional: lv2apply passes none at all.
#ifndef LV2_HOST_FEATURES_H
#define LV2_HOST_FEATURES_H

#include <cstdint>

#include <lv2/core/lv2.h>
#include <lv2/log/log.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

namespace bridge {

struct HostFeatures {
    // The block length the module opens with: the nominal length, else the maximum, at most
    // 8192; 0 when the host gives neither.
    int32_t blockLength = 0;
    const LV2_Worker_Schedule* schedule = nullptr;
    const LV2_Log_Log* log = nullptr;
    LV2_URID errorType = 0;  // log:Error, when there is a map
    // An instrument's MIDI input, when there is a map: atom:Sequence and midi:MidiEvent.
    LV2_URID sequenceType = 0;
    LV2_URID midiEvent = 0;
};

HostFeatures readFeatures(const LV2_Feature* const* features);

// An error for the host's log (or standard error without one); outside run() only.
void logError(const HostFeatures& features, const char* format, const char* a, const char* b);

}  // namespace bridge

#endif
