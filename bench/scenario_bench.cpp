// The routine benchmarks, one per scenario in bench/scenarios/<deliverable>/*.json: each file is
// a patch of one module set up so that it runs one routine, with a "bench" object naming the
// benchmark ("name"), the routine, the peers doing the same job, and the pin values that put
// its inputs at denormal levels ("denormal": registered again as "<name>/denormal"). The same
// files are what `modhost bench` times in the 32-bit DLLs under Wine, so both sides run the same
// routines on the same inputs.
//
// A scenario is timed as the other benchmarks are: one block through the host delivers the
// statuses, then the loop calls the process function on that block ("ns_per_sample"; with
// "waves", also "ns_per_wave_sample"). With "timing": "render" the whole patch is rendered per
// iteration instead, only the process calls timed (as `modhost bench` does), for scenarios
// that change as they play (a decaying tail).
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/block_timing.h"
#include "host/cycle_clock.h"
#include "host/patch_language/build_patch.h"
#include "host/patch_language/library_search.h"
#include "host/patch_language/patch_description.h"
#include "host/process_meter.h"

namespace {

namespace fs = std::filesystem;

struct Scenario {
    std::string path;
    std::string name;
    int waves = 0;
    bool renderTiming = false;
    std::vector<std::pair<std::string, std::string>> denormal;
    std::string label;
};

patchlang::BuiltPatch build(const Scenario& s, bool denormal) {
    patchlang::PatchDescription d = patchlang::loadPatchFile(s.path);
    if (denormal)
        for (const auto& [pin, value] : s.denormal) {
            auto& pins = d.modules.front().pins;
            bool replaced = false;
            for (auto& p : pins)
                if (p.first == pin) {
                    p.second = value;
                    replaced = true;
                }
            if (!replaced) pins.emplace_back(pin, value);
        }
    patchlang::RenderOptions options;
    options.noSleep = !s.renderTiming;  // the loop calls the routine whatever the module asks
    options.librarySearchPath = ZR_LIB_DIR;
    return patchlang::buildPatch(d, options, patchlang::librariesOnDisk(d, options));
}

void loopTiming(benchmark::State& state, const Scenario& s, bool denormal) {
    patchlang::BuiltPatch b = build(s, denormal);
    host::Instance& module = *b.patch->modules().front();
    const int32_t block = b.patch->blockSize();
    b.patch->renderBlock(block);  // delivers the statuses
    module.setLog(nullptr);       // time the module, not the host's event log
    for (auto _ : state) {
        module.callProcess(0, block);
        benchmark::ClobberMemory();
    }
    const int64_t samples = state.iterations() * block;
    state.SetItemsProcessed(samples);
    state.counters["ns_per_sample"] = zrbench::nsPerSample(samples);
    if (s.waves > 0) state.counters["ns_per_wave_sample"] = zrbench::nsPerSample(samples * s.waves);
}

// The function that rendered the most samples is the routine; the others set it up or follow it.
void renderTiming(benchmark::State& state, const Scenario& s, bool denormal) {
    int64_t samples = 0;
    for (auto _ : state) {
        patchlang::BuiltPatch b = build(s, denormal);
        host::Instance& module = *b.patch->modules().front();
        host::ProcessMeter meter;
        module.setMeter(&meter);
        module.setLog(nullptr);
        const double overhead = host::stampOverheadTicks();
        const host::CycleCalibration calibration;
        for (int64_t done = 0; done < b.samples; done += b.patch->blockSize())
            b.patch->renderBlock(static_cast<int32_t>(std::min<int64_t>(b.patch->blockSize(), b.samples - done)));
        const double nsPerTick = calibration.nsPerTick();
        host::KeptTiming most;
        for (const host::FunctionTiming& f : meter.functions()) {
            const host::KeptTiming k = host::keptTiming(f, overhead);
            if (k.samples > most.samples) most = k;
        }
        state.SetIterationTime(most.ticks * nsPerTick * 1e-9);
        samples += most.samples;
    }
    state.SetItemsProcessed(samples);
    state.counters["ns_per_sample"] = zrbench::nsPerSample(samples);
}

std::vector<Scenario> scenarios() {
    std::vector<fs::path> files;
    for (const auto& dir : fs::directory_iterator(ZR_SCENARIO_DIR))
        if (dir.is_directory())
            for (const auto& f : fs::directory_iterator(dir.path()))
                if (f.path().extension() == ".json") files.push_back(f.path());
    std::sort(files.begin(), files.end());
    std::vector<Scenario> out;
    for (const fs::path& p : files) {
        std::ifstream in(p);
        const nlohmann::json j = nlohmann::json::parse(in);
        const nlohmann::json& b = j.at("bench");
        Scenario s;
        s.path = p.string();
        s.name = b.at("name").get<std::string>();
        s.waves = b.value("waves", 0);
        s.renderTiming = b.value("timing", "loop") == "render";
        s.label = b.value("label", "");
        if (b.contains("denormal"))
            for (auto& [pin, v] : b.at("denormal").items()) s.denormal.emplace_back(pin, v.get<std::string>());
        out.push_back(std::move(s));
    }
    return out;
}

const bool registered = [] {
    for (const Scenario& s : scenarios()) {
        for (const bool denormal : {false, true}) {
            if (denormal && s.denormal.empty()) continue;
            auto* b = benchmark::RegisterBenchmark((s.name + (denormal ? "/denormal" : "")).c_str(),
                                                   [s, denormal](benchmark::State& state) {
                                                       if (!s.label.empty()) state.SetLabel(s.label);
                                                       if (s.renderTiming) renderTiming(state, s, denormal);
                                                       else loopTiming(state, s, denormal);
                                                   });
            if (s.renderTiming) b->UseManualTime()->Iterations(2);
        }
    }
    return true;
}();

}  // namespace
