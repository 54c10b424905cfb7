#include "validate/render_checks.h"

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>

#include "host/host.h"
#include "host/log_event.h"
#include "validate/isolate.h"

namespace validate {

namespace {

// What a render gives, as lines: every event, and a hash of every 256 samples of each output.
std::string fingerprint(const LibraryPtr& lib, uint64_t seed) {
    const auto pins = pinTable(lib);
    Rng rng(seed ^ 0xDE7E12ull);
    Scenario s = randomScenario(pins, rng, 0.5, 12000);
    host::Host h;
    RenderResult r = renderScenario(h, lib, s);
    std::ostringstream out;
    for (const host::LogEvent& e : r.events) out << host::toJsonLine(e) << "\n";
    for (size_t k = 0; k < r.capture.pins.size(); ++k) {
        const auto& v = r.capture.samples[k];
        for (size_t c = 0; c < v.size(); c += 256) {
            uint64_t hash = 1469598103934665603ull;
            for (size_t i = c; i < std::min(v.size(), c + 256); ++i) {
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

}  // namespace

std::string checkDeterminism(const LibraryPtr& lib, uint64_t seed, double timeout) {
    auto work = [&] { return fingerprint(lib, seed); };
    // Two fresh processes of the same state, their heaps filled differently.
    IsolatedResult a = runIsolated(work, timeout, 0x5A);
    if (!a.completed) return "first render: " + a.text;
    IsolatedResult b = runIsolated(work, timeout, 0xA5);
    if (!b.completed) return "second render: " + b.text;
    if (a.text == b.text) return "";
    std::istringstream sa(a.text), sb(b.text);
    std::string la, lb;
    while (true) {
        const bool ga = static_cast<bool>(std::getline(sa, la));
        const bool gb = static_cast<bool>(std::getline(sb, lb));
        if (!ga || !gb || la != lb)
            return "two renders differ first at \"" + (ga ? la : "(end)") + "\" against \"" +
                   (gb ? lb : "(end)") + "\" (random scenario of seed " + std::to_string(seed) + ")";
    }
}

}  // namespace validate
