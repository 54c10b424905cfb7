// The table provider behind the multi-oscillators' "ZR_Osc_Link" input: a directory of 21
// table addresses, indexed by waveform list index. Entry 0 is the 513-point sine cycle,
// entries 1..10 the 256-row harmonic tables made by the same recipes as the oscillator bank,
// and entries 11..20 (the "Pulse:" waveforms) point at the table of the waveform without the
// prefix, entry w - 10. Built once per host, on first request, and kept for the host's life.
#ifndef HOST_TABLE_PROVIDER_H
#define HOST_TABLE_PROVIDER_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "wavetables/directory.h"

namespace host {

class TableProvider {
public:
    static constexpr int kEntries = wavetables::kDirectoryEntries;

    TableProvider();
    TableProvider(const TableProvider&) = delete;
    TableProvider& operator=(const TableProvider&) = delete;

    // The link pin's value: the directory's address as a pointer-sized integer (the
    // directory's entries are pointer-sized, so 32-bit in the Windows build).
    intptr_t linkValue() const { return reinterpret_cast<intptr_t>(directory_.data()); }
    const float* table(int waveform) const { return directory_.at(static_cast<std::size_t>(waveform)); }

private:
    std::vector<float> sine_;                      // 513 points (padded to a row)
    std::vector<std::vector<float>> harmonic_;     // waveforms 1..10
    std::array<const float*, kEntries> directory_{};
};

}  // namespace host

#endif
