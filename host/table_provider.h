// The host's own table provider behind link inputs that nobody wired (the multi-oscillators'
// "ZR_Osc_Link"): a directory of 21 table addresses, indexed by waveform list index. Entry 0
// is the 513-point sine cycle, entries 1..10 the 256-row harmonic tables and entries 11..20
// (the "Pulse:" waveforms) the table of the waveform without the prefix, entry w - 10. The
// tables are the host's named shared blocks, the same ones the oscillator bank and every
// osc_link module of the host use, so a host holds one set however many provide them. Built
// once per host, on first request, and kept for the host's life.
#ifndef HOST_TABLE_PROVIDER_H
#define HOST_TABLE_PROVIDER_H

#include <cstdint>

#include "wavetables/directory.h"

namespace host {

class Host;

class TableProvider {
public:
    static constexpr int kEntries = wavetables::kDirectoryEntries;

    explicit TableProvider(Host& host);
    TableProvider(const TableProvider&) = delete;
    TableProvider& operator=(const TableProvider&) = delete;

    // The link's value: the directory's address as a pointer-sized integer (the directory's
    // entries are pointer-sized, so 32-bit in the Windows build).
    intptr_t linkValue() const { return reinterpret_cast<intptr_t>(&directory_[0]); }
    const float* table(int waveform) const { return directory_[waveform >= 0 && waveform < kEntries ? waveform : 0]; }

private:
    const float* directory_[kEntries] = {};
};

}  // namespace host

#endif
