/*
 * Times a patch's process calls by rendering it in memory and reports the cost per module and per
 * process function. benchPatch builds the patch, hangs a meter on each instance, renders block by
 * block and copies the meters into a BenchReport. The report keeps raw ticks; its methods drop the
 * interrupted calls and turn ticks into nanoseconds when asked. Both printers go through those
 * methods, so text and JSON rest on the same figures.
 */
#include "host/offline/bench.h"

#include <cstdio>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "host/cycle_clock.h"
#include "host/error.h"
#include "host/offline/progress.h"
#include "host/patch_language/library_search.h"
#include "host/stop_request.h"

namespace offline {

host::KeptTiming BenchReport::kept(const host::FunctionTiming& f) const {
    return host::keptTiming(f, overheadTicks);
}

double BenchReport::nanoseconds(const host::FunctionTiming& f) const { return kept(f).ticks * nsPerTick; }

double BenchReport::nsPerSample(const host::FunctionTiming& f) const {
    // When no samples were kept the result is 0, which also makes the core share 0.
    const host::KeptTiming k = kept(f);
    return k.samples > 0 ? k.ticks * nsPerTick / static_cast<double>(k.samples) : 0.0;
}

// The kept calls' time per sample over every sample the function rendered.
double BenchReport::coreShare(const host::FunctionTiming& f) const {
    // The time the render lasts when played. At 48000 Hz, 48000 samples last 1e9 ns; a function at
    // 50 ns per sample that rendered them all takes 2.4e6 ns, a share of 0.0024. Samples of
    // left-out calls are charged at the kept calls' rate.
    const double playedNs = static_cast<double>(samples) / rate * 1e9;
    return playedNs > 0 ? nsPerSample(f) * static_cast<double>(f.samples) / playedNs : 0.0;
}

BenchReport benchPatch(const std::string& target, const patchlang::PatchDescription& description,
                       const patchlang::RenderOptions& options) {
    patchlang::BuiltPatch built =
        patchlang::buildPatch(description, options, patchlang::librariesOnDisk(description, options));
    // No sample, no call: a figure per sample would be a division by nothing.
    if (built.samples == 0) throw host::Error(target + ": a length of 0 samples times nothing");
    host::Patch& patch = *built.patch;
    const auto& instances = patch.modules();
    // Sized once and not grown afterwards, because the instances hold pointers to its elements.
    std::vector<host::ProcessMeter> meters(instances.size());
    for (size_t k = 0; k < instances.size(); ++k) {
        instances[k]->setMeter(&meters[k]);
        instances[k]->setLog(nullptr);  // nothing kept: memory stays flat however long
    }

    BenchReport report;
    report.target = target;
    report.rate = patch.sampleRate();
    report.block = patch.blockSize();
    report.samples = built.samples;
#ifdef ZR_HOST_TSC
    report.timeStampCounter = true;
#endif
    report.overheadTicks = host::stampOverheadTicks();
    // Made before the loop and asked after it, so that the whole render lies between its two
    // readings.
    const host::CycleCalibration calibration;
    Progress progress;  // between the timed calls
    std::vector<int64_t> sleptAfter(instances.size(), -1);
    for (int64_t done = 0; done < built.samples;) {
        host::throwIfStopRequested();
        // The last block may be short: 1000 samples in blocks of 64 are 15 full blocks and one of
        // 40.
        const auto count = static_cast<int32_t>(std::min<int64_t>(patch.blockSize(), built.samples - done));
        patch.renderBlock(count);
        done += count;
        // A module that was not called for every sample so far slept (--no-sleep keeps calling).
        for (size_t k = 0; k < instances.size(); ++k) {
            // The first sleep is the one recorded; -1 means none has been seen yet.
            if (sleptAfter[k] >= 0) continue;
            // Summed over the module's functions, since it may have changed its process function
            // on the way. With blocks of 64, a module called for the first block alone has 64 of
            // 128 samples after the second, so 64 is recorded.
            int64_t processed = 0;
            for (const host::FunctionTiming& f : meters[k].functions()) processed += f.samples;
            if (processed < done) sleptAfter[k] = processed;
        }
        progress.show(static_cast<double>(done) / static_cast<double>(built.samples));
    }
    report.nsPerTick = calibration.nsPerTick();

    for (size_t k = 0; k < instances.size(); ++k) {
        // The meters are declared after the built patch and so are destroyed before it; detaching
        // them leaves no instance with a dangling pointer.
        instances[k]->setMeter(nullptr);
        ModuleBench m;
        m.name = instances[k]->name();
        m.library = std::filesystem::path(instances[k]->library().path()).filename().string();
        m.total = meters[k].total();
        m.functions = meters[k].functions();
        m.sleptAfter = sleptAfter[k];
        // Counts the samples of all its sleeps together, whereas sleptAfter marks just the start
        // of the first.
        m.asleepSamples = built.samples - m.total.samples;
        report.modules.push_back(std::move(m));
    }
    return report;
}

namespace {

std::string fixed(double v, int digits) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", digits, v);
    return buf;
}

// Three significant digits, as a time per sample reads best.
std::string ns(double v) {
    char buf[64];
    // The decimals shrink as the value grows: 123.4 prints as 123, 12.34 as 12.3, 1.234 as 1.23.
    // Below 1 there are three decimals, so 0.0123 prints as 0.012.
    std::snprintf(buf, sizeof buf, v >= 100 ? "%.0f" : v >= 10 ? "%.1f" : v >= 1 ? "%.2f" : "%.3f", v);
    return buf;
}

std::string figures(const BenchReport& r, const host::FunctionTiming& f) {
    // The counts shown are those of the kept calls, the ones the time per sample rests on;
    // left-out calls are mentioned when there are some.
    const host::KeptTiming k = r.kept(f);
    std::string s = ns(r.nsPerSample(f)) + " ns per sample, " + fixed(100.0 * r.coreShare(f), 4) +
                    " % of one core; " + std::to_string(k.calls) + " calls, " + std::to_string(k.samples) + " samples";
    if (k.leftOutCalls > 0) s += " (" + std::to_string(k.leftOutCalls) + " more left out as interrupted)";
    return s;
}

}  // namespace

void printBench(const BenchReport& r, std::ostream& out) {
    out << r.target << ": " << r.samples << " samples at " << fixed(r.rate, 0) << " Hz in blocks of " << r.block
        << " (" << fixed(static_cast<double>(r.samples) / r.rate, 2) << " s); process calls timed by ";
    if (r.timeStampCounter)
        out << "the time-stamp counter (" << fixed(r.nsPerTick, 4) << " ns per tick against the system clock)";
    else
        out << "the system clock";
    out << ", " << fixed(r.overheadTicks * r.nsPerTick, 1) << " ns of reading taken off each call;"
        << " calls over 16 times the median call count as interrupted\n";
    for (const ModuleBench& m : r.modules) {
        out << "  " << m.name << " (" << m.library << "): " << figures(r, m.total) << "\n";
        int uncalled = 0;
        for (const host::FunctionTiming& f : m.functions) {
            // A function replaced before it was called has no figures to show, so it is counted
            // for the closing line instead of getting one of its own.
            if (f.calls == 0) {
                ++uncalled;
                continue;
            }
            out << "    function #" << f.number;
            if (f.number > 0) out << " (installed at clock " << f.installedAt << ")";
            else out << " (the kit's default, before any was installed)";
            out << ": " << figures(r, f) << "\n";
        }
        if (uncalled > 0)
            out << "    (" << uncalled << " more installed and replaced before any call)\n";
        // A module that was called for every sample gets no such note.
        if (m.asleepSamples > 0) {
            out << "    asleep for " << m.asleepSamples << " of the " << r.samples << " samples";
            if (m.sleptAfter >= 0) out << " (it first slept after " << m.sleptAfter << ")";
            out << ": these figures rest on its " << m.total.calls << (m.total.calls == 1 ? " call" : " calls")
                << " while awake; give it a streaming input (--pin NAME=sine:HZ:AMP) or --no-sleep to time its work\n";
        }
    }
}

void printBenchJson(const BenchReport& r, std::ostream& out) {
    auto timing = [&](const host::FunctionTiming& f) {
        nlohmann::ordered_json j;
        const host::KeptTiming k = r.kept(f);
        j["calls"] = k.calls;
        j["samples"] = k.samples;
        j["left_out_calls"] = k.leftOutCalls;
        j["ns"] = r.nanoseconds(f);
        j["ns_per_sample"] = r.nsPerSample(f);
        // A fraction of one core here, where the text form prints a percentage: 0.0024 against
        // 0.2400 %.
        j["core_share"] = r.coreShare(f);
        return j;
    };
    nlohmann::ordered_json j;
    j["target"] = r.target;
    j["rate"] = r.rate;
    j["block"] = r.block;
    j["samples"] = r.samples;
    j["clock"] = r.timeStampCounter ? "time-stamp counter" : "system clock";
    j["ns_per_tick"] = r.nsPerTick;
    j["overhead_ns_per_call"] = r.overheadTicks * r.nsPerTick;
    j["modules"] = nlohmann::ordered_json::array();
    for (const ModuleBench& m : r.modules) {
        nlohmann::ordered_json jm;
        jm["name"] = m.name;
        jm["library"] = m.library;
        // Merges the totals into the module's own object, so its figures sit beside its name
        // instead of in a nested one.
        jm.update(timing(m.total));
        jm["asleep_samples"] = m.asleepSamples;
        // Null stands for a module that never slept, so the internal -1 does not reach readers of
        // the JSON.
        jm["slept_after"] = m.sleptAfter >= 0 ? nlohmann::ordered_json(m.sleptAfter) : nlohmann::ordered_json();
        jm["functions"] = nlohmann::ordered_json::array();
        // Functions without a call are listed too, with zero figures, unlike in the text form.
        for (const host::FunctionTiming& f : m.functions) {
            nlohmann::ordered_json jf;
            jf["number"] = f.number;
            jf["installed_at"] = f.installedAt;
            jf.update(timing(f));
            jm["functions"].push_back(jf);
        }
        j["modules"].push_back(jm);
    }
    out << j.dump() << "\n";
}

}  // namespace offline
