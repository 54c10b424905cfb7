/*
 * Turns a render into a text, the fingerprint, and compares two fingerprints of one seeded
 * scenario. `checkDeterminism` takes both from separate processes, `checkRepeat` from two hosts in
 * the current one, where the module's library-wide inputs stay undriven. Events come first in the
 * text and hashed stretches of samples after them, so the first differing line tells roughly where
 * two renders part.
 */
#include "validate/render_checks.h"

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>

#include "host/host.h"
#include "host/log_event.h"
#include "validate/isolate.h"
#include "validate/module_rules.h"

namespace validate {

namespace {

Scenario fingerprintScenario(const std::vector<host::PinInfo>& pins, uint64_t seed) {
    Rng rng(seed ^ 0xDE7E12ull);
    return randomScenario(pins, rng, 0.5, 12000);
}

}  // namespace

std::string fingerprintOf(const RenderResult& r) {
    std::ostringstream out;
    for (const host::LogEvent& e : r.events) out << host::toJsonLine(e) << "\n";
    for (size_t k = 0; k < r.capture.pins.size(); ++k) {
        const auto& v = r.capture.samples[k];
        // One line per 256 samples narrows a difference down: 600 samples give 0..255, 256..511
        // and 512..599.
        for (size_t c = 0; c < v.size(); c += 256) {
            uint64_t hash = 1469598103934665603ull;
            for (size_t i = c; i < std::min(v.size(), c + 256); ++i) {
                // Hashing the bits rather than the value tells 0.0 from -0.0 and lets a NaN match
                // the same NaN.
                uint32_t bits;
                std::memcpy(&bits, &v[i], sizeof bits);
                hash = (hash ^ bits) * 1099511628211ull;
            }
            out << "output " << r.capture.names[k] << " samples " << c << ".." << std::min(v.size(), c + 256) - 1
                << " hash " << hash << "\n";
        }
    }
    return out.str();
}

namespace {

// "" when the two fingerprints agree, else their first differing lines.
std::string firstDifference(const std::string& a, const std::string& b, const std::string& what) {
    if (a == b) return "";
    std::istringstream sa(a), sb(b);
    std::string la, lb;
    while (true) {
        const bool ga = static_cast<bool>(std::getline(sa, la));
        const bool gb = static_cast<bool>(std::getline(sb, lb));
        // The texts are known to differ here. When one ends early, its side is shown as "(end)".
        if (!ga || !gb || la != lb)
            return what + " differ first at \"" + (ga ? la : "(end)") + "\" against \"" + (gb ? lb : "(end)") + "\"";
    }
}

}  // namespace

std::string renderFingerprint(const LibraryPtr& lib, uint64_t seed) {
    host::Host h;
    return fingerprintOf(renderScenario(h, lib, fingerprintScenario(pinTable(lib), seed)));
}

std::string checkDeterminism(const LibraryPtr& lib, uint64_t seed, double timeout, const FreshFingerprint& fresh) {
    // Two fresh processes of the same state: new processes of this program where it can start
    // them, else children forked from the validator (which never renders itself), their heaps
    // filled differently.
    IsolatedResult a, b;
    if (fresh) {
        a = fresh(seed, timeout);
        // A second render is pointless once the first has failed; `a` is then reported below and
        // `b` is not looked at.
        if (a.completed) b = fresh(seed, timeout);
    } else {
#if defined(_WIN32)
        (void)lib;
        return "skip: this program cannot start a fresh process of itself";
#else
        auto work = [&] { return renderFingerprint(lib, seed); };
        // Both children start from the same parent state, so a result that depends on memory
        // nobody wrote can show as a difference between the two fills.
        a = runIsolated(work, timeout, 0x5A);
        if (a.completed) b = runIsolated(work, timeout, 0xA5);
#endif
    }
    if (!a.completed) return "first render: " + a.text;
    if (!b.completed) return "second render: " + b.text;
    const std::string d = firstDifference(a.text, b.text, "two renders");
    return d.empty() ? d : d + " (random scenario of seed " + std::to_string(seed) + ")";
}

std::string checkRepeat(const LibraryPtr& lib, uint64_t seed) {
    const auto pins = pinTable(lib);
    const ModuleRules rules = rulesFor(lib);
    // Driving these inputs in the first render could change what the second one finds, and the
    // check would then fail on behaviour the design allows.
    const Scenario s = withoutDrives(fingerprintScenario(pins, seed), pins, rules.libraryWideInputs);
    host::Host first, second;
    const std::string a = fingerprintOf(renderScenario(first, lib, s));
    const std::string b = fingerprintOf(renderScenario(second, lib, s));
    const std::string d = firstDifference(a, b, "the first and the second render");
    if (!d.empty()) return d + " (random scenario of seed " + std::to_string(seed) + ")";
    if (rules.libraryWideInputs.empty()) return "";
    std::string held;
    for (const std::string& n : rules.libraryWideInputs) held += (held.empty() ? "" : ", ") + n;
    return "ok: " + held + " left at its default: " + rules.libraryWideWhat + " is library-wide by design";
}

}  // namespace validate
