// The clock the host times process calls by. On x86 it is the processor's time-stamp counter,
// read between fences so that the timed call stays between the two reads; it is converted to
// nanoseconds against the system's monotonic clock (QueryPerformanceCounter on Windows) over
// the whole measurement. The system clock alone is too coarse and too dear to read around
// every call: under Wine QueryPerformanceCounter ticks in 100 ns steps and takes about 100 ns a
// read, longer than a 64-sample call of vol_add. Elsewhere the monotonic clock serves directly.
#ifndef HOST_CYCLE_CLOCK_H
#define HOST_CYCLE_CLOCK_H

#include <cstdint>

#if defined(__i386__) || defined(__x86_64__)
#include <x86intrin.h>
#define ZR_HOST_TSC 1
#endif

namespace host {

// The system's monotonic clock, in nanoseconds.
int64_t systemNanoseconds();

// A reading of the timing clock, in ticks.
inline uint64_t cycleStamp() {
#ifdef ZR_HOST_TSC
    _mm_lfence();
    const uint64_t t = __rdtsc();
    _mm_lfence();
    return t;
#else
    return static_cast<uint64_t>(systemNanoseconds());
#endif
}

// Ticks to nanoseconds: the ratio of the two clocks since construction, read by nsPerTick().
class CycleCalibration {
public:
    CycleCalibration();
    // The nanoseconds per tick from construction to now (1 without a time-stamp counter); the
    // longer the span, the better (over 0.1 s: better than 0.1 %).
    double nsPerTick() const;

private:
    uint64_t ticks0_;
    int64_t ns0_;
};

// The ticks an empty timed interval reads (the cost of the reads themselves): the mean of many,
// the slowest hundredth (interrupted ones) left out. A timed call's reading holds this much
// beyond the call, on average.
double stampOverheadTicks();

}  // namespace host

#endif
