// What `modhost bench` reports: a patch rendered in-process, as a render does, with every
// process call of every module timed, leaving out the host's own work (input signals, events)
// and any file. The report gives per module the nanoseconds per sample of its calls and its
// share of one core at the render's rate, split by the process functions it installed, each
// with the calls and samples it rests on.
#ifndef HOST_OFFLINE_BENCH_H
#define HOST_OFFLINE_BENCH_H

#include <ostream>
#include <string>
#include <vector>

#include "host/offline/render.h"
#include "host/process_meter.h"

namespace offline {

struct ModuleBench {
    std::string name;
    std::string library;  // the file name without its folder
    host::FunctionTiming total;
    std::vector<host::FunctionTiming> functions;  // every installation, in order
    // A module asleep is not called: its figures then rest on the calls before (a module at
    // its default inputs often sleeps after one block). -1: it never slept.
    int64_t sleptAfter = -1;     // the samples it had rendered when it first slept
    int64_t asleepSamples = 0;   // the samples of the render it was not called for
};

struct BenchReport {
    std::string target;
    float rate = 0.0f;
    int32_t block = 0;
    int64_t samples = 0;
    bool timeStampCounter = false;  // ticks of the processor's counter, or the system clock's ns
    double nsPerTick = 1.0;
    double overheadTicks = 0.0;     // taken off every call
    std::vector<ModuleBench> modules;

    // The calls' figures, interrupted calls left out (host::keptTiming).
    host::KeptTiming kept(const host::FunctionTiming& f) const;
    double nanoseconds(const host::FunctionTiming& f) const;
    double nsPerSample(const host::FunctionTiming& f) const;
    // The share of one core the calls take while the render plays at its rate.
    double coreShare(const host::FunctionTiming& f) const;
};

BenchReport benchPatch(const std::string& target, const patchlang::PatchDescription& description,
                       const patchlang::RenderOptions& options);

void printBench(const BenchReport& report, std::ostream& out);
// One line of JSON.
void printBenchJson(const BenchReport& report, std::ostream& out);

}  // namespace offline

#endif
