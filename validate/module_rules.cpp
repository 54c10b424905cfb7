/*
 * Gathers a module's declarations into the rules that generic checks consult, and edits scenarios
 * by those rules. Pin flags are sorted into lists of pin names, while each textual tail case is
 * parsed into a complete render scenario: a noise burst on the main input plus one drive per
 * assignment. Parsing stops at the first malformed case by throwing host::Error, so a caller gets
 * either a full set of rules or none. Nothing is rendered here.
 */
#include "validate/module_rules.h"

#include <algorithm>
#include <cmath>

#include "host/error.h"
#include "host/pin_text.h"

namespace validate {

namespace {

// Matches driven inputs only, so an output of the same name is passed over. The index returned is
// later used as a position in `pins`, which therefore must be the whole pin table in index order.
int pinNamed(const std::vector<host::PinInfo>& pins, const std::string& name) {
    for (const host::PinInfo& p : pins)
        if (p.name == name && isDrivenInput(p)) return p.index;
    throw host::Error("the module has no input named '" + name + "'");
}

float numberIn(const std::string& text, const std::string& tailCase) {
    const std::optional<double> v = host::parseNumber(text);
    if (!v) throw host::Error("the tail case '" + tailCase + "' holds '" + text + "', no number");
    return static_cast<float>(*v);
}

// One "PIN=VALUE" of a tail case: a constant, or "V~A@W", the sine V + A sin(W n).
Drive tailDrive(const std::vector<host::PinInfo>& pins, const std::string& assignment, const std::string& tailCase) {
    // Splits at the last '=', so a pin name may itself contain one but a value may not.
    const size_t eq = assignment.rfind('=');
    if (eq == std::string::npos) throw host::Error("the tail case '" + tailCase + "' sets no value in '" + assignment + "'");
    Drive d;
    d.pin = pinNamed(pins, assignment.substr(0, eq));
    const std::string value = assignment.substr(eq + 1);
    const size_t tilde = value.find('~'), at = value.find('@');
    if (tilde == std::string::npos) {
        const float v = numberIn(value, tailCase);
        const bool list = pins[static_cast<size_t>(d.pin)].isList();
        d.add(0, host::Signal::constant(v), (list ? "list " : "const ") + formatValue(v));
        return d;
    }
    // An '@' ahead of the '~' is refused too, because the length `at - tilde - 1` below is
    // unsigned and would wrap.
    if (at == std::string::npos || at < tilde) throw host::Error("the tail case '" + tailCase + "' has a sine without @W");
    const float centre = numberIn(value.substr(0, tilde), tailCase);
    const float depth = numberIn(value.substr(tilde + 1, at - tilde - 1), tailCase);
    const double step = numberIn(value.substr(at + 1), tailCase);
    d.add(0, host::Signal::streaming([centre, depth, step](int64_t i) {
              return centre + depth * static_cast<float>(std::sin(step * static_cast<double>(i)));
          }),
          "sine " + formatValue(centre) + " +-" + formatValue(depth));
    return d;
}

// Each case rings a burst of noise through the main input, then silence, at 8 kHz, long
// enough for an unflushed tail to fall below 1e-38.
std::vector<Scenario> tailScenarios(const std::vector<host::PinInfo>& pins, const std::vector<std::string>& cases) {
    const auto main = std::find_if(pins.begin(), pins.end(), [](const host::PinInfo& p) { return p.role == frame::PinRole::MainInput; });
    // This guards the dereference of `main` in the loop, which runs only when there are cases.
    if (!cases.empty() && main == pins.end()) throw host::Error("the module declares tails but no main input");
    std::vector<Scenario> out;
    for (size_t k = 0; k < cases.size(); ++k) {
        Scenario s;
        s.sampleRate = 8000.0f;
        s.blockSize = 64;
        // 24000 samples last 3 s at 8 kHz: 400 of noise (50 ms), then 23600 of silence for the
        // tail to decay in.
        s.length = 24000;
        s.label = "feedback tail " + std::to_string(k);
        Drive burst;
        burst.pin = main->index;
        // Seeded from the case's position, so a case gets the same noise on every run.
        const uint64_t seed = 0x7A11u + static_cast<uint64_t>(k + 1);
        burst.add(0, host::Signal::streaming([seed](int64_t t) { return static_cast<float>(2.0 * hashUnit(seed, t) - 1.0); }),
                  "noise -1..1");
        burst.add(400, host::Signal::constant(0.0f), "const 0");
        s.drives.push_back(std::move(burst));
        const std::string& c = cases[k];
        // "A=1;B=2" yields "A=1" (from 0, end 3) and "B=2" (from 4, end clamped to 7). An empty
        // case adds no drive beyond the burst, and one trailing ';' is harmless, but an empty
        // piece between two throws for want of '='.
        for (size_t from = 0; from < c.size();) {
            const size_t end = std::min(c.find(';', from), c.size());
            s.drives.push_back(tailDrive(pins, c.substr(from, end - from), c));
            from = end + 1;
        }
        out.push_back(std::move(s));
    }
    return out;
}

}  // namespace

ModuleRules rulesFor(const LibraryPtr& lib) {
    const std::vector<host::PinInfo> pins = pinTable(lib);
    const host::ModuleTraits traits = moduleTraits(lib);
    ModuleRules r;
    // The flags are tested independently, so one pin can land in several lists.
    for (const host::PinInfo& p : pins) {
        if (p.has(frame::kAllocatingStatus)) {
            r.allocatingPin = p.name;
            r.allocatingWhat = p.reaches;
        }
        if (p.has(frame::kLibraryWideStatus)) r.libraryWideStatusPins.push_back(p.name);
        if (p.has(frame::kLibraryWideDrive)) {
            r.libraryWideInputs.push_back(p.name);
            r.libraryWideWhat = p.reaches;
        }
        if (p.has(frame::kLiveInstanceChoice)) r.liveInstanceInputs.push_back(p.name);
    }
    r.flushedTails = tailScenarios(pins, traits.flushedTails);
    r.flushedWhat = traits.flushedBy;
    return r;
}

Scenario withoutDrives(Scenario s, const std::vector<host::PinInfo>& pins,
                       const std::vector<std::string>& names) {
    // Works on the by-value copy, leaving the caller's scenario intact. Names that match no drive
    // are ignored.
    s.drives.erase(std::remove_if(s.drives.begin(), s.drives.end(),
                                  [&](const Drive& d) {
                                      const std::string& n = pins[static_cast<size_t>(d.pin)].name;
                                      return std::find(names.begin(), names.end(), n) != names.end();
                                  }),
                   s.drives.end());
    return s;
}

}  // namespace validate
