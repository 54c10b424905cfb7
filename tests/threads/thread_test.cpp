// Instances of one module library made, opened and rendered on several threads at once, half
// of the threads at 44.1 kHz and half at 96 kHz, each thread with a host of its own; then each patch whose outputs may not depend
// on the other threads is rendered again alone and must come out the same. In the
// ThreadSanitizer build (make test-tsan) the sanitizer also reports any data race between the
// instances: on the tables every instance of the library shares, above all.
//
//   thread_test [--sem] LIBRARY [THREADS [ROUNDS]]     exit status 0: no difference
// (--sem: through the library's version-3 face)
#include <cstdio>
#include <cstdlib>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "host/host.h"
#include "host/library.h"
#include "validate/module_rules.h"
#include "validate/render_checks.h"

namespace {

struct Job {
    validate::Scenario scenario;
    bool compared = false;  // its outputs depend on nothing another thread does
    std::string fingerprint;
};

// The first line of `a` that differs from the same line of `b`.
std::string firstLineApart(const std::string& a, const std::string& b) {
    size_t start = 0;
    while (start < a.size()) {
        const size_t end = a.find('\n', start);
        const size_t len = (end == std::string::npos ? a.size() : end) - start;
        if (a.compare(start, len, b, start, len) != 0 || (start + len < b.size() && b[start + len] != '\n'))
            return a.substr(start, len);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return "(end)";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--sem") {
        host::setDefaultInterface(host::Interface::Version3);
        --argc;
        ++argv;
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: thread_test [--sem] LIBRARY [THREADS [ROUNDS]]\n");
        return 2;
    }
    const auto lib = host::Library::load(argv[1]);
    const int threads = argc > 2 ? std::atoi(argv[2]) : 4;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 6;
    const auto pins = validate::pinTable(lib);
    const validate::ModuleRules rules = validate::rulesFor(lib);

    // Random automation at 44.1 kHz on even threads, 96 kHz on odd ones: an instance reads the
    // tables of its own rate, whatever rate another instance opened at since. Inputs whose
    // status change switches what every instance reads (by design) stay at their defaults
    // throughout; inputs that drive library-wide state while rendering, or sound different
    // beside other live instances, are driven in every other round, which is then not compared.
    std::vector<std::vector<Job>> jobs(static_cast<size_t>(threads));
    for (int t = 0; t < threads; ++t)
        for (int r = 0; r < rounds; ++r) {
            validate::Rng rng(0x7E4EADull * static_cast<uint64_t>(t + 1) + static_cast<uint64_t>(r));
            validate::Scenario s = validate::randomScenario(pins, rng, 0.5, 3000);
            s.sampleRate = t % 2 == 0 ? 44100.0f : 96000.0f;
            s = validate::withoutDrives(std::move(s), pins, rules.libraryWideStatusPins);
            const bool compared = r % 2 == 0 || (rules.libraryWideInputs.empty() && rules.liveInstanceInputs.empty());
            if (compared) {
                s = validate::withoutDrives(std::move(s), pins, rules.libraryWideInputs);
                s = validate::withoutDrives(std::move(s), pins, rules.liveInstanceInputs);
            }
            s.label = "thread " + std::to_string(t) + ", round " + std::to_string(r);
            jobs[static_cast<size_t>(t)].push_back({std::move(s), compared, ""});
        }

    // All threads start together, so that their first opens meet on tables nobody has built.
    std::latch start(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            host::Host h;
            start.arrive_and_wait();
            for (Job& job : jobs[static_cast<size_t>(t)])
                job.fingerprint = validate::fingerprintOf(validate::renderScenario(h, lib, job.scenario));
        });
    for (std::thread& w : workers) w.join();

    int compared = 0, differing = 0;
    for (const auto& list : jobs)
        for (const Job& job : list) {
            if (!job.compared) continue;
            ++compared;
            host::Host alone;
            const std::string single = validate::fingerprintOf(validate::renderScenario(alone, lib, job.scenario));
            if (single == job.fingerprint) continue;
            ++differing;
            std::printf("FAULT: rendered beside other threads, the output differs from the same patch rendered alone, "
                        "first at \"%s\" against \"%s\" %s\n",
                        firstLineApart(job.fingerprint, single).c_str(), firstLineApart(single, job.fingerprint).c_str(),
                        job.scenario.describe(pins, job.scenario.length).c_str());
        }
    std::printf("%s: %d threads x %d rounds at 48000 Hz, %d patches compared with a render alone, %d differ\n",
                lib->name().c_str(), threads, rounds, compared, differing);
    return differing == 0 ? 0 : 1;
}
