// Benchmarks drive a module's process function directly, after one block through the host
// has delivered every input's status: the loop then times only the module.
#ifndef BENCH_BENCH_SUPPORT_H
#define BENCH_BENCH_SUPPORT_H

#include <functional>
#include <memory>
#include <string>

#include "bench/block_timing.h"
#include "host/host.h"
#include "host/patch.h"

namespace zrbench {

// A deliverable of the build, driven through the face asked for (version 2 unless told).
std::shared_ptr<host::Library> deliverable(const std::string& name, host::Interface face = host::Interface::Version2);

struct BenchRig {
    BenchRig(const std::string& name, float rate, int32_t block, host::Interface face = host::Interface::Version2)
        : patch(h, rate, block), module(patch.add(name, deliverable(name, face))) {}
    host::Host h;
    host::Patch patch;
    host::Instance& module;
    void set(const std::string& pin, host::InputPlan p) { module.setInput(module.pinIndex(pin), std::move(p)); }
    void constant(const std::string& pin, float v) { set(pin, host::constantPlan(v)); }
    void stream(const std::string& pin, std::function<float(int64_t)> f) { set(pin, host::streamPlan(std::move(f))); }
    // Delivers the statuses (one block through the host), then times process calls.
    void run(benchmark::State& state, int32_t count) {
        patch.setNoSleep(true);
        patch.renderBlock(patch.blockSize());
        module.setLog(nullptr);  // time the module, not the host's event log
        for (auto _ : state) {
            module.callProcess(0, count);
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(state.iterations() * count);
        state.counters["ns_per_sample"] = nsPerSample(state.iterations() * count);
    }
};

}  // namespace zrbench

#endif
