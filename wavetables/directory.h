// The harmonic tables' shape, their waveforms' names and their shared-block names, and the
// directory a table link carries: everything the oscillators, the table providers and the
// validator must agree on, in one place.
//
// A harmonic table is 256 rows of 516 floats, row-major; row r holds one cycle of its
// waveform summed from harmonics 1..r+1 in points 0..511, point 512 repeats point 0 (so an
// interpolation between a point and the next never wraps) and points 513..515 are never
// written or read. The sine cycle is a single row of 513 points.
//
// The directory is an array of kDirectoryEntries table addresses indexed by waveform list
// index: entry 0 the sine cycle, entries 1..10 the harmonic tables, entries 11..20 the
// "Pulse:" waveforms (which read the table of the waveform without the prefix twice).
#ifndef WAVETABLES_DIRECTORY_H
#define WAVETABLES_DIRECTORY_H

#include <cstdint>
#include <string>

namespace wavetables {

inline constexpr int kCyclePoints = 512;  // points 0..511 are one cycle
inline constexpr int kSinePoints = 513;   // point 512 closes the cycle
inline constexpr int kRows = 256;         // row r holds harmonics 1..r+1
inline constexpr int kRowFloats = 516;    // 513 used; 513..515 never written or read
inline constexpr int32_t kTableFloats = kRows * kRowFloats;  // 132096

inline constexpr int kHarmonicWaveforms = 10;                // list indices 1..10
inline constexpr int kWaveforms = kHarmonicWaveforms + 1;    // "Sine" .. "Cluster2"
inline constexpr int kDirectoryEntries = kWaveforms + kHarmonicWaveforms;  // + "Pulse:" 11..20

// By waveform list index.
inline constexpr const char* kWaveformNames[kWaveforms] = {
    "Sine",  "Saw",  "Ramp",   "Soft Ramp", "Peak Ramp", "Square",
    "Triangle", "Peak", "Octava", "Cluster1", "Cluster2"};

// The names of the host's shared blocks holding the harmonic tables, by waveform list index
// (0, the sine, has none).
inline constexpr const char* kBlockNames[kWaveforms] = {
    nullptr,           "ZR_OSC_A_SAW",   "ZR_OSC_A_RAMP",   "ZR_OSC_A_SOFT_RAMP",
    "ZR_OSC_A_PEAK_RAMP", "ZR_OSC_A_SQUARE", "ZR_OSC_A_TRI", "ZR_OSC_A_PEAKS",
    "ZR_OSC_A_OCTAVA", "ZR_OSC_A_CLUST1", "ZR_OSC_A_CLUST2"};

// The shared block of the sine cycle (kSinePoints floats) that table providers put in
// directory entry 0; the oscillator's bank keeps its sine as an array of its own.
inline constexpr const char* kSineBlockName = "ZR_OSC_LINK_SINE";
// The shared block holding osc_link's directory (kDirectoryEntries addresses, in whole floats).
inline constexpr const char* kDirectoryBlockName = "ZR_OSC_LINK_DIRECTORY";

// "Sine,Saw,...,Cluster2": the waveforms 0..10, as one list text.
inline const std::string& waveformListText() {
    static const std::string text = [] {
        std::string t = kWaveformNames[0];
        for (int w = 1; w < kWaveforms; ++w) t += std::string(",") + kWaveformNames[w];
        return t;
    }();
    return text;
}

// The directory's waveforms 0..20: the list above, then "Pulse:Saw" .. "Pulse:Cluster2".
inline const std::string& directoryListText() {
    static const std::string text = [] {
        std::string t = waveformListText();
        for (int w = 1; w < kWaveforms; ++w) t += std::string(",Pulse:") + kWaveformNames[w];
        return t;
    }();
    return text;
}

}  // namespace wavetables

#endif
