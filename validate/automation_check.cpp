/*
 * Renders one random scenario per round and audits its capture, until a round fails or both the
 * minimum of rounds and the time budget are spent. `which` picks the audit: "all", "status", or,
 * for every other text, the sleep one. A failure ends the run at once, with the scenario described
 * behind the fault.
 */
#include "validate/render_checks.h"

#include <chrono>
#include <cstdlib>
#include <string>

#include "host/host.h"

namespace validate {

std::string checkAutomation(const LibraryPtr& lib, uint64_t seed, double seconds, double staticBias,
                            int minRounds, const std::string& which) {
    const auto pins = pinTable(lib);
    const auto start = std::chrono::steady_clock::now();
    host::Host kept;
    int rounds = 0;
    for (;; ++rounds) {
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (rounds >= minRounds && elapsed >= seconds) break;
        Rng rng(seed * 1000003ull + static_cast<uint64_t>(rounds));
        Scenario s = randomScenario(pins, rng, staticBias, 24000);
        s.label = "round " + std::to_string(rounds) + " of seed " + std::to_string(seed);
        host::Host fresh;
        // Rounds 0, 3, 6 and so on start in a new host; the others share `kept`, so that state
        // left over from earlier rounds is tested too.
        host::Host& h = rounds % 3 ? kept : fresh;
        RenderResult r = renderScenario(h, lib, s);
        std::string f;
        if (which == "all") f = auditAll(r.capture, r.events, true);
        else if (which == "status") f = auditStatusHolds(r.capture, r.events);
        else f = auditSleepStatic(r.capture, r.events);
        if (!f.empty()) {
            int64_t clock = s.length;
            const size_t at = f.find("at clock ");
            if (at != std::string::npos) clock = std::atoll(f.c_str() + at + 9);
            return f + " " + s.describe(r.pins, clock);
        }
    }
    return "ok: " + std::to_string(rounds) + " rounds";
}

}  // namespace validate
