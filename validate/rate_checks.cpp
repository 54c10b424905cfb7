/*
 * Renders a module at one sample rate and block size, first with its inputs at their defaults and
 * then with its list inputs stepped through their entries. The first fault ends the check, and an
 * empty string means both renders passed.
 */
#include "validate/render_checks.h"

#include <algorithm>
#include <string>
#include <vector>

#include "host/host.h"

namespace validate {

Scenario listSteps(const std::vector<host::PinInfo>& pins, float rate, int32_t block, int64_t hold) {
    Scenario s = defaults(rate, block, 0);
    // One clock runs on across the pins, so they step in turn, not together. With hold 61 and
    // lists of 3 and 2 entries, the first changes at 0, 61 and 122 and returns to its default at
    // 183, just as the second starts; the length is 366.
    int64_t clock = 0;
    for (const host::PinInfo& p : pins) {
        if (!isDrivenInput(p) || !p.isList() || p.entries.empty()) continue;
        Drive d;
        d.pin = p.index;
        d.add(0, host::Signal::constant(p.defaultValue()), "list default");
        for (const host::ListEntry& e : p.entries) {
            d.add(clock, host::Signal::constant(static_cast<float>(e.value)),
                  "list " + std::to_string(e.value) + " (" + e.text + ")");
            clock += hold;
        }
        d.add(clock, host::Signal::constant(p.defaultValue()), "list default");
        s.drives.push_back(std::move(d));
    }
    s.length = clock + hold;
    s.label = "list pins stepped";
    return s;
}

namespace {

std::string withLabel(const std::string& label, const std::string& fault) {
    return fault.empty() ? fault : label + ": " + fault;
}

}  // namespace

std::string checkRates(const LibraryPtr& lib, float rate, int32_t block) {
    const auto pins = pinTable(lib);
    host::Host h;
    // At least three blocks: 2000 samples for a block of 64, 3000 for 1000.
    const int64_t length = std::max<int64_t>(3 * static_cast<int64_t>(block), 2000);
    std::string f = withLabel("defaults", renderAndAudit(h, lib, defaults(rate, block, length)));
    if (!f.empty()) return f;
    return renderAndAudit(h, lib, listSteps(pins, rate, block, 61));
}

}  // namespace validate
