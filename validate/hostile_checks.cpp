/*
 * Drives a module's inputs with values it should not normally get and audits each render through
 * renderAndAudit. One check takes the list from hostileValues, one steps just past the ends of
 * declared ranges, and one sends list inputs numbers that are not among their entries. The audio
 * checks share hostileOnPin, which builds a scenario for a single pin. Checking stops at the first
 * fault, whose text is returned.
 */
#include "validate/render_checks.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/pin_text.h"

namespace validate {

namespace {

// One input driven through `v`: from clock 0, as samples inside a stream, mid-block and at a
// block's last sample; the other inputs keep their defaults.
Scenario hostileOnPin(const host::PinInfo& p, float v, const std::string& vname, uint64_t seed) {
    // With blocks of 64, clock 447 = 6 * 64 + 63 is the last sample of its block, while 150 = 2 *
    // 64 + 22 lies inside one. The returns to the default show whether the module recovers.
    Scenario s = defaults(48000.0f, 64, 640);
    // 1e30 is finite, so with one pin driven the outputs are still held to be finite; only NaN and
    // the infinities lift that.
    s.finiteInputs = std::isfinite(v);
    const auto [lo, hi] = valueSpan(p);
    Drive d;
    d.pin = p.index;
    d.add(0, host::Signal::constant(v), "const " + vname);
    // 7 shares no factor with 64, so the value lands on different positions in successive blocks.
    // The bounds are captured by initialisers because C++17 lambdas cannot capture structured
    // bindings directly.
    d.add(150, host::Signal::streaming([v, seed, lo = lo, hi = hi](int64_t c) {
              return c % 7 == 3 ? v : static_cast<float>(lo + (hi - lo) * hashUnit(seed, c));
          }),
          "stream of span noise with " + vname + " at every clock = 3 mod 7");
    d.add(389, host::Signal::constant(p.defaultValue()), "const default " + formatValue(p.defaultValue()));
    d.add(447, host::Signal::constant(v), "const " + vname);
    d.add(577, host::Signal::constant(p.defaultValue()), "const default");
    s.drives.push_back(std::move(d));
    s.label = vname + " on " + p.name;
    return s;
}

}  // namespace

std::vector<Hostile> hostileValues() {
    const float inf = std::numeric_limits<float>::infinity();
    return {{"NaN", std::numeric_limits<float>::quiet_NaN()},
            {"+Inf", inf},
            {"-Inf", -inf},
            {"+1e30", 1e30f},
            {"-1e30", -1e30f},
            {"the smallest denormal", std::numeric_limits<float>::denorm_min()},
            {"-0.0", -0.0f}};
}

// Each audio input is tried alone before the combined render, so a fault that one pin can cause is
// reported under that pin's name. In the combined render, of the values in hostileValues only the
// denormal and -0.0 still require finite outputs.
std::string checkHostile(const LibraryPtr& lib, const Hostile& hv, uint64_t seed) {
    const auto pins = pinTable(lib);
    host::Host h;
    Scenario all = defaults(48000.0f, 64, 640);
    // Every input at once: outputs must stay finite only for values of ordinary size, since a
    // product of several inputs at 1e30 overflows by arithmetic alone.
    all.finiteInputs = std::isfinite(hv.value) && std::fabs(hv.value) < 1e20f;
    all.label = hv.name + " on every audio input at once";
    for (const host::PinInfo& p : pins) {
        if (!isDrivenInput(p) || !p.isAudio()) continue;
        std::string f = renderAndAudit(h, lib, hostileOnPin(p, hv.value, hv.name, seed));
        if (!f.empty()) return f;
        Drive d;
        d.pin = p.index;
        d.add(0, host::Signal::constant(hv.value), "const " + hv.name);
        d.add(200, host::Signal::constant(p.defaultValue()), "const default");
        // 319 = 4 * 64 + 63, again a block's last sample.
        d.add(319, host::Signal::constant(hv.value), "const " + hv.name);
        all.drives.push_back(std::move(d));
    }
    return renderAndAudit(h, lib, all);
}

std::string checkJustOutside(const LibraryPtr& lib, uint64_t seed) {
    const auto pins = pinTable(lib);
    host::Host h;
    int tried = 0;
    for (const host::PinInfo& p : pins) {
        if (!isDrivenInput(p) || !p.isAudio() || !p.range) continue;
        // A range may be declared with its ends reversed; sorting them keeps the steps below
        // pointing outwards.
        const float upper = host::sampleValueOfPanel(std::max(p.range->upper, p.range->lower));
        const float lower = host::sampleValueOfPanel(std::min(p.range->upper, p.range->lower));
        const float width = upper - lower;
        const float inf = std::numeric_limits<float>::infinity();
        // For a range of 0 to 1 in sample values this tries the next float above 1, then 1.01, the
        // next float below 0, and -0.01.
        for (float v : {std::nextafter(upper, inf), upper + 0.01f * width, std::nextafter(lower, -inf),
                        lower - 0.01f * width}) {
            std::string f = renderAndAudit(h, lib, hostileOnPin(p, v, formatValue(v), seed));
            if (!f.empty()) return f;
            ++tried;
        }
    }
    // Four values per ranged audio input; 0 when there is none.
    return "ok: " + std::to_string(tried) + " values";
}

std::string checkListOutside(const LibraryPtr& lib) {
    const auto pins = pinTable(lib);
    host::Host h;
    for (const host::PinInfo& p : pins) {
        if (!isDrivenInput(p) || !p.isList() || p.entries.empty()) continue;
        int lo = p.entries[0].value, hi = lo;
        for (const auto& e : p.entries) {
            lo = std::min(lo, e.value);
            hi = std::max(hi, e.value);
        }
        // For entries 0 to 3 this gives 4, -1, -1 again, the two ends of the 16-bit range, and
        // 256.
        for (int v : {hi + 1, lo - 1, -1, 32767, -32768, 256}) {
            bool listed = false;
            for (const auto& e : p.entries) listed = listed || e.value == v;
            // A fixed candidate may be a real entry of this list, such as 256, and is then no
            // outside value.
            if (listed) continue;
            Scenario s = defaults(48000.0f, 64, 400);
            s.finiteInputs = false;  // what such a value means is the module's own
            s.label = "list value " + std::to_string(v) + " on " + p.name;
            Drive d;
            d.pin = p.index;
            // Integers of this size convert to float exactly.
            d.add(0, host::Signal::constant(static_cast<float>(v)), "list " + std::to_string(v));
            d.add(100, host::Signal::constant(p.defaultValue()), "list default");
            d.add(191, host::Signal::constant(static_cast<float>(v)), "list " + std::to_string(v));
            s.drives.push_back(std::move(d));
            std::string f = renderAndAudit(h, lib, s);
            if (!f.empty()) return f;
        }
    }
    return "";
}

}  // namespace validate
