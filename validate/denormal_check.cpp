/*
 * Renders scenarios in one shared host and fails at the first whose capture holds a denormal
 * sample. Eight random rounds come first, each with its driven audio inputs silenced halfway so
 * that the tail is audited too; then come the feedback tails listed in the module's rules, if
 * there are any. A failure text carries the scenario's description, so that the case can be found
 * again.
 */
#include "validate/render_checks.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "host/host.h"
#include "validate/module_rules.h"

namespace validate {

namespace {

// The scenario with every driven audio input falling to a constant 0 at `cut`: what came
// before keeps ringing out (a tail) while nothing new comes in.
Scenario fallingSilent(Scenario s, const std::vector<host::PinInfo>& pins, int64_t cut) {
    for (Drive& d : s.drives) {
        if (!pins[static_cast<size_t>(d.pin)].isAudio()) continue;
        Drive kept;
        kept.pin = d.pin;
        // `plan` and `text` run in parallel, so both keep the same entries. With a cut at 8000 a
        // piece starting at 7999 stays and one starting at 8000 goes, which leaves the constant 0
        // as the last piece.
        for (size_t k = 0; k < d.plan.size(); ++k)
            if (d.plan[k].start < cut) {
                kept.plan.push_back(d.plan[k]);
                kept.text.push_back(d.text[k]);
            }
        kept.add(cut, host::Signal::constant(0.0f), "const 0");
        d = std::move(kept);
    }
    return s;
}

std::string renderWithoutDenormals(host::Host& h, const LibraryPtr& lib, const Scenario& s,
                                   const std::vector<host::PinInfo>& pins) {
    RenderResult r = renderScenario(h, lib, s);
    std::string fault = auditNoDenormals(r.capture);
    if (fault.empty()) return "";
    const size_t at = fault.find("at clock ");
    return fault + " " + s.describe(pins, std::atoll(fault.c_str() + at + 9));
}

}  // namespace

std::string checkDenormals(const LibraryPtr& lib, uint64_t seed) {
    const auto pins = pinTable(lib);
    const ModuleRules rules = rulesFor(lib);
    host::Host h;
    // Ordinary inputs (random automation: values of audio size, none tiny), then silence.
    const int rounds = 8;
    for (int round = 0; round < rounds; ++round) {
        Rng rng(seed * 104729ull + static_cast<uint64_t>(round));
        Scenario random = randomScenario(pins, rng, 0.5, 16000);
        // Must be read before `random` is moved from in the next statement.
        const int64_t cut = random.length / 2;
        Scenario s = fallingSilent(std::move(random), pins, cut);
        s.label = "round " + std::to_string(round) + " of seed " + std::to_string(seed) + ", falling silent at " +
                  std::to_string(cut);
        std::string f = renderWithoutDenormals(h, lib, s, pins);
        if (!f.empty()) return f;
    }
    // Without such tails the random rounds alone decide, and the note names no flushing.
    if (rules.flushedTails.empty()) return "ok: " + std::to_string(rounds) + " rounds";
    const std::vector<Scenario>& tails = rules.flushedTails;
    for (const Scenario& s : tails) {
        std::string f = renderWithoutDenormals(h, lib, s, pins);
        if (!f.empty()) return f + " (" + rules.flushedWhat + " should have flushed it)";
    }
    return "ok: " + std::to_string(rounds) + " rounds and " + std::to_string(tails.size()) +
           " feedback tails flushed by " + rules.flushedWhat;
}

}  // namespace validate
