/*
 * Checks the constants a patch sets on audio pins and words a warning for those out of bounds; no
 * value is altered. givenPlanOf strips an input plan to segment starts and constants, and
 * fixedValueWarnings walks such plans by pin index. A pin with a delay reach is judged against the
 * units its list pin holds meanwhile, another pin against its declared range, if it has one.
 */
#include "host/patch_language/fixed_values.h"

#include <algorithm>
#include <limits>
#include <set>

#include "host/delay_reach.h"
#include "host/pin_text.h"

namespace patchlang {

namespace {

constexpr int64_t kForever = std::numeric_limits<int64_t>::max();

// Segments are half-open: with starts 0 and 48000, the first ends at 48000 and the last at
// kForever.
int64_t endOf(const GivenPlan& plan, size_t k) { return k + 1 < plan.size() ? plan[k + 1].from : kForever; }

std::string unitName(const host::PinInfo& list, int value) {
    for (const host::ListEntry& e : list.entries)
        if (e.value == value) return e.text;
    return std::to_string(value);
}

}  // namespace

GivenPlan givenPlanOf(const host::InputPlan& plan) {
    GivenPlan out;
    for (const host::Segment& s : plan) {
        GivenValue v{s.start, std::nullopt};
        if (s.signal.kind == host::Signal::Kind::Constant) v.value = s.signal.value;
        out.push_back(v);
    }
    return out;
}

std::vector<std::string> fixedValueWarnings(const host::Instance& module, const std::map<int, GivenPlan>& given,
                                            int64_t length) {
    const std::vector<host::PinInfo>& pins = module.pins();
    // An input absent from the map counts as one segment from 0 holding the pin's default, so a
    // delay time is still checked when the patch leaves its unit list alone.
    auto planOf = [&](int pin) {
        const auto it = given.find(pin);
        return it != given.end() ? it->second : GivenPlan{{0, pins[static_cast<size_t>(pin)].defaultValue()}};
    };
    std::vector<std::string> lines;
    std::set<std::string> said;
    // A value that recurs in a timeline gives the same text again; the set drops the repeat while
    // the vector keeps the order of first finding.
    auto warn = [&](const std::string& line) {
        if (said.insert(line).second) lines.push_back(line);
    };
    for (const auto& [pin, plan] : given) {
        const host::PinInfo& p = pins[static_cast<size_t>(pin)];
        if (!p.isAudio()) continue;
        for (size_t k = 0; k < plan.size(); ++k) {
            if (!plan[k].value || plan[k].from >= length) continue;
            const float v = *plan[k].value;
            const std::string what = "module '" + module.name() + "', pin '" + p.name + "': " +
                                     host::numberText(host::panelValueOf(v));
            if (p.delayReach) {
                // Against the unit of every stretch of the unit list that this value overlaps.
                const int list = p.delayReach->unitList;
                if (list < 0 || list >= static_cast<int>(pins.size())) continue;
                const GivenPlan units = planOf(list);
                for (size_t u = 0; u < units.size(); ++u) {
                    // Two spans overlap only if each starts before the other ends: a value held
                    // from 0 to 48000 is not tested against a unit beginning at 48000.
                    if (!units[u].value || units[u].from >= endOf(plan, k) || plan[k].from >= endOf(units, u)) continue;
                    const int unit = static_cast<int>(*units[u].value);
                    const auto reach = host::reachAt(*p.delayReach, module.sampleRate(), unit);
                    if (!reach || !host::holdToReach(v, *reach).held) continue;
                    warn(what + " lies beyond what the module reaches, " +
                         host::describeReach(*reach, unitName(pins[static_cast<size_t>(list)], unit)) +
                         ": the delay wraps (rendered as given)");
                }
            } else if (p.range) {
                const double panel = host::panelValueOf(v);
                // The bounds may be declared in reverse: 10 to 0 is tested as 0 to 10, so 12 warns
                // and 10 does not. The negated test below also catches NaN.
                const double lower = std::min(p.range->lower, p.range->upper);
                const double upper = std::max(p.range->lower, p.range->upper);
                if (!(panel >= lower && panel <= upper))
                    warn(what + " lies outside the pin's range, " + host::numberText(lower) + " to " +
                         host::numberText(upper) + " (rendered as given)");
            }
        }
    }
    return lines;
}

}  // namespace patchlang
