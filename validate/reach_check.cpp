#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/delay_reach.h"
#include "host/host.h"
#include "validate/module_rules.h"
#include "validate/render_checks.h"

namespace validate {

namespace {

// The main input's sine: smooth enough that two delays a sample apart differ by at most
// kSlope, while a delay that did not wrap (silence from a zeroed memory, or another echo)
// differs by its amplitude.
constexpr double kAmplitude = 0.5;
constexpr double kStep = 0.002;  // radians per sample
constexpr double kSlope = kAmplitude * kStep;
constexpr int64_t kOffset = 300;   // samples past a wrap that the values land on
constexpr int64_t kWindow = 2048;  // samples rendered past the echo's start

const host::PinInfo* mainInputOf(const std::vector<host::PinInfo>& pins) {
    for (const host::PinInfo& p : pins)
        if (p.role == frame::PinRole::MainInput) return &p;
    return nullptr;
}

std::string entryText(const host::PinInfo& list, int value) {
    for (const host::ListEntry& e : list.entries)
        if (e.value == value) return e.text;
    return std::to_string(value);
}

struct Setting {
    int pin;
    float value;
};

// One render: the lists as given (the allocating one on), the main input's sine, the delay
// time at `value`.
Scenario reachScenario(const host::PinInfo& main, const host::PinInfo& time, float value, float rate,
                       const std::vector<Setting>& lists, int64_t length, const std::string& label) {
    Scenario s = defaults(rate, 64, length);
    s.label = label;
    Drive in;
    in.pin = main.index;
    in.add(0, host::Signal::streaming([](int64_t t) {
               return static_cast<float>(kAmplitude * std::sin(kStep * static_cast<double>(t)));
           }),
           "sine of 0.5 at 0.002 rad per sample");
    s.drives.push_back(std::move(in));
    for (const Setting& l : lists) {
        Drive d;
        d.pin = l.pin;
        d.add(0, host::Signal::constant(l.value), "list " + formatValue(l.value));
        s.drives.push_back(std::move(d));
    }
    Drive t;
    t.pin = time.index;
    t.add(0, host::Signal::constant(value), "const " + formatValue(value));
    s.drives.push_back(std::move(t));
    return s;
}

// Renders of one library, each reference (a value within the reach) rendered once.
class ReachRenders {
public:
    ReachRenders(const LibraryPtr& lib, const std::vector<host::PinInfo>& pins) : lib_(lib), pins_(pins) {}

    // `value` beyond the reach, against `nearer`, a value within it that reads the same place
    // of the memory (none: beyond by less than a sample, where an interpolated read blends
    // the memory's two ends): both finite, and alike within what the two delays' distance
    // (once wrapped) and a sample make of the sine. Returns the fault or "".
    std::string compare(const host::PinInfo& main, const host::PinInfo& time, const host::Reach& r, float value,
                        std::optional<float> nearer, const std::vector<Setting>& lists, const std::string& where) {
        const double m = r.memorySamples, s = r.samplesPerValue;
        const double x = static_cast<double>(value) * s;
        const std::string label = where + ", " + time.name + " " + formatValue(value) + " (a delay of " +
                                  formatValue(x) + " samples, memory " + std::to_string(r.memorySamples) + ")";
        const int64_t length = nearer ? static_cast<int64_t>(std::ceil(static_cast<double>(*nearer) * s)) + kWindow : kWindow;
        const Scenario past = reachScenario(main, time, value, r.rateHz, lists, length, label);
        const RenderResult a = renderScenario(host_, lib_, past);
        ++renders_;
        if (std::string f = auditAll(a.capture, a.events, true); !f.empty()) return f + " " + past.describe(pins_, past.length);
        if (!nearer) return "";
        const Scenario within = reachScenario(main, time, *nearer, r.rateHz, lists, length, label);
        const std::vector<std::vector<float>>& b = reference(within);
        const double d = std::fmod(std::fabs(x - static_cast<double>(*nearer) * s), m);
        const double tolerance = kSlope * (std::min(d, m - d) + 2.0) + 1e-6;
        float loudest = 0.0f;
        for (size_t o = 0; o < b.size(); ++o) {
            const std::vector<float>& pa = a.capture.samples[o];
            for (size_t k = 0; k < pa.size() && k < b[o].size(); ++k) {
                loudest = std::max(loudest, std::fabs(b[o][k]));
                if (std::fabs(pa[k] - b[o][k]) > tolerance)
                    return label + " does not wrap as its memory says: at clock " + std::to_string(k) + " it gives " +
                           formatValue(pa[k]) + ", " + formatValue(*nearer) + " (the same place of the memory) " +
                           formatValue(b[o][k]) + " " + past.describe(pins_, static_cast<int64_t>(k));
            }
        }
        if (loudest < 0.5 * kAmplitude)
            return label + ": " + formatValue(*nearer) + ", within the reach, gives no echo of the main input to compare " +
                   within.describe(pins_, length);
        return "";
    }
    int renders() const { return renders_; }

private:
    // The outputs of a scenario within the reach, by its description.
    const std::vector<std::vector<float>>& reference(const Scenario& s) {
        const std::string key = s.describe(pins_, s.length);
        auto it = references_.find(key);
        if (it == references_.end()) {
            ++renders_;
            it = references_.emplace(key, renderScenario(host_, lib_, s).capture.samples).first;
        }
        return it->second;
    }

    const LibraryPtr& lib_;
    const std::vector<host::PinInfo>& pins_;
    host::Host host_;
    std::map<std::string, std::vector<std::vector<float>>> references_;
    int renders_ = 0;
};

}  // namespace

std::string checkDelayReach(const LibraryPtr& lib) {
    const auto pins = pinTable(lib);
    const ModuleRules rules = rulesFor(lib);
    const host::PinInfo* main = mainInputOf(pins);
    ReachRenders renders(lib, pins);
    int times = 0;
    for (const host::PinInfo& time : pins) {
        if (!time.delayReach) continue;
        ++times;
        const host::DelayReachDeclaration& d = *time.delayReach;
        if (main == nullptr) return "the delay time '" + time.name + "' declares a reach, but the module has no main input";
        if (d.unitList < 0 || d.unitList >= static_cast<int>(pins.size()) || !pins[static_cast<size_t>(d.unitList)].isList())
            return "the delay time '" + time.name + "' declares a reach whose unit list is no list pin";
        const host::PinInfo& units = pins[static_cast<size_t>(d.unitList)];
        // The other lists at their defaults (the one whose status change allocates switched
        // on), then each other entry of each in turn.
        std::vector<Setting> base;
        for (const host::PinInfo& p : pins)
            if (p.name == rules.allocatingPin) base.push_back({p.index, 1.0f});
        std::vector<std::vector<Setting>> variants = {base};
        for (const host::PinInfo& p : pins) {
            if (!isDrivenInput(p) || !p.isList() || p.index == d.unitList || p.name == rules.allocatingPin) continue;
            for (const host::ListEntry& e : p.entries) {
                if (static_cast<float>(e.value) == p.defaultValue()) continue;
                variants.push_back(base);
                variants.back().push_back({p.index, static_cast<float>(e.value)});
            }
        }
        // On both sides of a memory step (the variants on one side only).
        for (float rate : {48000.0f, 48001.0f}) {
            for (const host::Reach& r : host::reachesAt(d, rate)) {
                const double m = r.memorySamples, s = r.samplesPerValue;
                const float inf = std::numeric_limits<float>::infinity();
                // A value one, two or minus one memory spans beyond kOffset samples, and
                // kOffset samples themselves.
                const float near = static_cast<float>(kOffset / s);
                struct Past {
                    float value;
                    std::optional<float> nearer;
                };
                std::vector<Past> past = {{static_cast<float>((m + kOffset) / s), near},
                                          {static_cast<float>((kOffset - m) / s), near},
                                          {static_cast<float>((2.0 * m + kOffset) / s), near},
                                          // a hair below 0 reads as 0
                                          {std::nextafter(r.lowest, -inf), r.lowest}};
                // Just past the high end: a span nearer, unless it lands in the last sample's
                // blend of the memory's two ends.
                const float high = std::nextafter(r.highest, inf);
                const double wrapped = std::fmod(static_cast<double>(high) * s, m);
                past.push_back({high, wrapped <= m - 1.0 ? std::optional<float>(static_cast<float>(wrapped / s)) : std::nullopt});
                const std::string unit = units.name + " " + entryText(units, r.listValue);
                for (size_t v = 0; v < variants.size(); ++v) {
                    if (v > 0 && rate != 48000.0f) break;
                    std::vector<Setting> lists = variants[v];
                    lists.push_back({d.unitList, static_cast<float>(r.listValue)});
                    for (size_t k = 0; k < (v == 0 ? past.size() : 2); ++k) {
                        const std::string f = renders.compare(*main, time, r, past[k].value, past[k].nearer, lists, unit);
                        if (!f.empty()) return f;
                    }
                }
            }
        }
    }
    if (times == 0) return "ok: no delay time declares a reach";
    return "ok: " + std::to_string(renders.renders()) + " renders";
}

}  // namespace validate
