/*
 * Counts each process call against the newest installed function, in its totals and in its
 * histogram alike, and later condenses these into a total or a timing without outliers. Both
 * installed and called work at the back of one list, so they must come in the order the events
 * happened. A bin keeps sums only, so the median and the outlier test go by bin averages, not by
 * single calls.
 */
#include "host/process_meter.h"

#include <algorithm>
#include <bit>

namespace host {

int CallHistogram::binOf(uint64_t ticks) {
    if (ticks < kBinsPerOctave) return static_cast<int>(ticks);  // the first octaves, one tick a bin
    const int top = 63 - std::countl_zero(ticks);                // >= 3
    // The three bits below the leading one pick the eighth: 100 ticks have top 6 and 100 >> 3 =
    // 12, whose low bits are 4, so the bin is 52, shared by 96 to 103 ticks.
    const auto eighth = static_cast<int>((ticks >> (top - 3)) & 7);
    return std::min(kBins - 1, top * kBinsPerOctave + eighth);
}

void CallHistogram::add(int32_t samples, uint64_t ticks) {
    Bin& b = bins[static_cast<size_t>(binOf(ticks))];
    b.calls += 1;
    b.samples += samples;
    b.ticks += ticks;
}

void CallHistogram::merge(const CallHistogram& other) {
    for (size_t i = 0; i < bins.size(); ++i) {
        bins[i].calls += other.bins[i].calls;
        bins[i].samples += other.bins[i].samples;
        bins[i].ticks += other.bins[i].ticks;
    }
}

uint64_t CallHistogram::medianTicks() const {
    int64_t calls = 0;
    for (const Bin& b : bins) calls += b.calls;
    int64_t seen = 0;
    for (const Bin& b : bins) {
        seen += b.calls;
        // With no calls at all the first test holds at once; the second then prevents a division
        // by zero.
        if (2 * seen >= calls && b.calls > 0) return b.ticks / static_cast<uint64_t>(b.calls);
    }
    return 0;
}

void ProcessMeter::installed(int64_t clock) {
    FunctionTiming f;
    // After the default's entry, numbered 0, this gives 1 too, as for an empty list.
    f.number = functions_.empty() ? 1 : functions_.back().number + 1;
    f.installedAt = clock;
    functions_.push_back(f);
}

void ProcessMeter::called(int32_t samples, uint64_t ticks) {
    if (functions_.empty()) functions_.push_back(FunctionTiming{});  // number 0: the default
    FunctionTiming& f = functions_.back();
    f.calls += 1;
    f.samples += samples;
    f.ticks += ticks;
    f.histogram.add(samples, ticks);
}

FunctionTiming ProcessMeter::total() const {
    FunctionTiming t;
    for (const FunctionTiming& f : functions_) {
        t.calls += f.calls;
        t.samples += f.samples;
        t.ticks += f.ticks;
        t.histogram.merge(f.histogram);
    }
    return t;
}

KeptTiming keptTiming(const FunctionTiming& f, double overheadTicks, double outlierFactor) {
    KeptTiming k;
    // A median of 0 ticks counts as 1, or the limit would be 0 and every call with a reading would
    // be left out.
    const double limit = outlierFactor * static_cast<double>(std::max<uint64_t>(f.histogram.medianTicks(), 1));
    for (const CallHistogram::Bin& b : f.histogram.bins) {
        if (b.calls == 0) continue;
        if (static_cast<double>(b.ticks) / static_cast<double>(b.calls) > limit) {
            k.leftOutCalls += b.calls;
            continue;
        }
        k.calls += b.calls;
        k.samples += b.samples;
        k.ticks += static_cast<double>(b.ticks);
    }
    k.ticks = std::max(0.0, k.ticks - overheadTicks * static_cast<double>(k.calls));
    return k;
}

}  // namespace host
