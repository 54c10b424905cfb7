// What an instance's process calls cost, split by the process function they ran: the host
// sees a module install a new function by its request 22 only (the record's process entry
// stays the same), so each installation is numbered in turn, 1, 2, ..., with the clock it came
// at, and every call is counted against the function installed when it ran. Times are in
// ticks of the timing clock (host/cycle_clock.h), kept per call duration in a histogram, so
// that the few calls a shared machine interrupts can be told from the rest without keeping
// every reading: memory stays the same however long the measurement.
#ifndef HOST_PROCESS_METER_H
#define HOST_PROCESS_METER_H

#include <array>
#include <cstdint>
#include <vector>

namespace host {

// Call durations by bins of an eighth of an octave of ticks.
struct CallHistogram {
    static constexpr int kBinsPerOctave = 8;
    static constexpr int kBins = 64 * kBinsPerOctave;
    struct Bin {
        int64_t calls = 0;
        int64_t samples = 0;
        uint64_t ticks = 0;
    };
    std::array<Bin, kBins> bins{};

    static int binOf(uint64_t ticks);
    void add(int32_t samples, uint64_t ticks);
    void merge(const CallHistogram& other);
    // The duration, in ticks, below which half the calls lie (to a bin's width, 9 %).
    uint64_t medianTicks() const;
};

struct FunctionTiming {
    int number = 0;           // 1 for the first installation, then in order
    int64_t installedAt = 0;  // the sample clock of its request 22 (0: before the first block)
    int64_t calls = 0;
    int64_t samples = 0;
    uint64_t ticks = 0;       // as read around the calls, the reads' own cost included
    CallHistogram histogram;
};

class ProcessMeter {
public:
    // Request 22 arrived at `clock`.
    void installed(int64_t clock);
    // A call of `samples` samples read `ticks`.
    void called(int32_t samples, uint64_t ticks);

    // Every installation, in order; calls before the first one (a module that never sends
    // request 22 renders with its kit's default) go to a function numbered 0.
    const std::vector<FunctionTiming>& functions() const { return functions_; }
    FunctionTiming total() const;

private:
    std::vector<FunctionTiming> functions_;
};

// The calls' own time, with the calls that took more than `outlierFactor` times the median
// call left out (those a shared machine interrupted, or a first touch of fresh memory): what
// the kept calls read less `overheadTicks` (what an empty interval reads) each, never below 0.
struct KeptTiming {
    int64_t calls = 0;
    int64_t samples = 0;
    double ticks = 0.0;
    int64_t leftOutCalls = 0;
};
KeptTiming keptTiming(const FunctionTiming& f, double overheadTicks, double outlierFactor = 16.0);

}  // namespace host

#endif
