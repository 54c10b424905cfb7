/*
 * Reads the system's monotonic clock, works out how long one stamp tick lasts from two spans with
 * a common start, and measures what an empty pair of stamps costs.
 */
#include "host/cycle_clock.h"

#include <algorithm>
#include <array>

#ifdef _WIN32
#include <windows.h>
#else
#include <time.h>
#endif

namespace host {

int64_t systemNanoseconds() {
#ifdef _WIN32
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    // Whole seconds and the rest apart, so that the product cannot overflow.
    const int64_t f = frequency.QuadPart;
    // At 10,000,000 counts a second, a count of 25,000,003 gives 2,000,000,000 from the whole
    // seconds plus 500,000,300 from the rest.
    return count.QuadPart / f * 1000000000 + count.QuadPart % f * 1000000000 / f;
#else
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
#endif
}

CycleCalibration::CycleCalibration() : ticks0_(cycleStamp()), ns0_(systemNanoseconds()) {}

double CycleCalibration::nsPerTick() const {
#ifdef ZR_HOST_TSC
    // Stamp first, then system clock, as in the constructor, so that the delay between the two
    // reads largely cancels out.
    const uint64_t ticks = cycleStamp() - ticks0_;
    const int64_t ns = systemNanoseconds() - ns0_;
    return ticks > 0 ? static_cast<double>(ns) / static_cast<double>(ticks) : 0.0;
#else
    return 1.0;
#endif
}

double stampOverheadTicks() {
    std::array<uint64_t, 10000> d{};
    for (uint64_t& x : d) {
        const uint64_t t0 = cycleStamp();
        x = cycleStamp() - t0;
    }
    std::sort(d.begin(), d.end());
    const size_t kept = d.size() - d.size() / 100;
    uint64_t sum = 0;
    for (size_t i = 0; i < kept; ++i) sum += d[i];
    return static_cast<double>(sum) / static_cast<double>(kept);
}

}  // namespace host
