/*
 * Renders one module under a scripted set of inputs and checks the captured output and the event
 * log against rules about finite values, statuses and sleep. A Scenario holds the script;
 * renderScenario plays it block by block into a Capture, whose sample index is the clock, and the
 * audits read that capture together with the events. A fault is a text containing its clock, which
 * renderAndAudit reads back to print the inputs up to that point. The random generators at the end
 * produce such scenarios from one random engine, so the order of their draws decides the result.
 */
#include "validate/audit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <cstdio>
#include <sstream>

#include "wavetables/directory.h"

namespace validate {

namespace {

// Two samples count as the same when equal, or both NaN (a held NaN is still held).
bool same(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// The SplitMix64 mixing step, in wrapping unsigned arithmetic. Each operation can be inverted, so
// different inputs give different outputs, and neighbouring clocks come out unrelated.
uint64_t splitmix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// The result points into `events`, which must outlive it and stay unchanged meanwhile.
std::vector<const host::LogEvent*> statusEventsOf(const std::vector<host::LogEvent>& events,
                                                  const std::string& module, int pin) {
    std::vector<const host::LogEvent*> out;
    for (const host::LogEvent& e : events)
        if (e.module == module && e.kind == host::LogEvent::Kind::Status && e.pin == pin)
            out.push_back(&e);
    // Clock order; at one clock the later transmission governs (stable keeps log order).
    std::stable_sort(out.begin(), out.end(),
                     [](const host::LogEvent* a, const host::LogEvent* b) { return a->t < b->t; });
    return out;
}

}  // namespace

// Nine significant digits are enough to tell any two floats apart, so a printed value can be typed
// back in exactly.
std::string formatValue(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
}

// Line n of `text` belongs to segment n of `plan`, and describe() reads both with one counter.
// Adding to `plan` directly would break that pairing.
void Drive::add(int64_t clock, host::Signal signal, std::string what) {
    plan.push_back(host::Segment{clock, std::move(signal)});
    // Built piece by piece: GCC 12 warns falsely (-Wrestrict) on "@" + std::string.
    std::string line = "@";
    line += std::to_string(clock);
    line += ' ';
    line += what;
    text.push_back(std::move(line));
}

// The first segment is printed even if it starts after `clock`; the listing then stops at the
// first later start, so plans must be in ascending order. At most 16 segments per input and 12
// splits are shown, with dots for the rest.
std::string Scenario::describe(const std::vector<host::PinInfo>& pins, int64_t clock) const {
    std::ostringstream s;
    s << "[" << (label.empty() ? "" : label + "; ") << "rate " << formatValue(sampleRate)
      << ", block " << blockSize;
    if (!splits.empty()) {
        s << ", splits";
        for (size_t k = 0; k < splits.size() && k < 12; ++k) s << (k ? "," : " ") << splits[k];
        if (splits.size() > 12) s << ",...";
    }
    s << ", " << length << " samples";
    if (!linked) s << ", link inputs unwired";
    for (const Drive& d : drives) {
        s << "; " << pins[static_cast<size_t>(d.pin)].name << ":";
        size_t shown = 0;
        for (size_t k = 0; k < d.plan.size(); ++k) {
            if (k > 0 && d.plan[k].start > clock) break;
            if (++shown > 16) {
                s << " ...";
                break;
            }
            s << " " << d.text[k];
        }
    }
    s << "]";
    return s.str();
}

// Call once before the first block: it fixes which pins are recorded and drops samples from an
// earlier use.
void Capture::watch(host::Instance& instance) {
    module = instance.name();
    pins = instance.outputPins();
    names.clear();
    for (int p : pins) names.push_back(instance.pins()[static_cast<size_t>(p)].name);
    samples.assign(pins.size(), {});
}

// Must run after each rendered block with that block's length. A skipped or repeated call would
// shift the samples against the clocks in the event log.
void Capture::append(host::Instance& instance, int32_t count) {
    for (size_t k = 0; k < pins.size(); ++k) {
        const float* b = instance.buffer(pins[k]);
        samples[k].insert(samples[k].end(), b, b + count);
    }
}

// Outputs are searched one after another, so the fault reported is the first of the first failing
// output, not necessarily the earliest in the render.
std::string auditFinite(const Capture& capture) {
    for (size_t k = 0; k < capture.pins.size(); ++k) {
        const auto& s = capture.samples[k];
        for (size_t c = 0; c < s.size(); ++c)
            if (!std::isfinite(s[c]))
                return "output " + capture.names[k] + " is " + formatValue(s[c]) + " at clock " +
                       std::to_string(c) + " although every input is finite";
    }
    return "";
}

// Zero of either sign passes, and so does NaN, since its comparison with the limit is false.
std::string auditNoDenormals(const Capture& capture) {
    for (size_t k = 0; k < capture.pins.size(); ++k) {
        const auto& s = capture.samples[k];
        for (size_t c = 0; c < s.size(); ++c)
            if (s[c] != 0.0f && std::fabs(s[c]) < std::numeric_limits<float>::min())
                return "output " + capture.names[k] + " is the denormal " + formatValue(s[c]) + " at clock " +
                       std::to_string(c);
    }
    return "";
}

// Replays the statuses beside the samples. A status of any kind takes the sample at its own clock
// as the new held value, so a jump exactly there is accepted. With a static status at clock 100
// and 0.5 there, 0.6 at clock 101 is a fault. Samples before the first status are not judged.
std::string auditStatusHolds(const Capture& capture, const std::vector<host::LogEvent>& events) {
    for (size_t k = 0; k < capture.pins.size(); ++k) {
        const auto& s = capture.samples[k];
        const auto list = statusEventsOf(events, capture.module, capture.pins[k]);
        size_t next = 0;
        int status = -1;
        int64_t since = 0;
        float held = 0.0f;
        for (size_t c = 0; c < s.size(); ++c) {
            const auto clock = static_cast<int64_t>(c);
            bool changed = false;
            while (next < list.size() && list[next]->t <= clock) {
                status = list[next]->status;
                since = list[next]->t;
                ++next;
                changed = true;
            }
            if (changed) held = s[c];
            if (status == SE_STATUS_STREAMING || status < 0) continue;
            if (!same(s[c], held))
                return "output " + capture.names[k] + " changed from " + formatValue(held) +
                       " to " + formatValue(s[c]) + " at clock " + std::to_string(c) +
                       " after status " + std::to_string(status) + " at clock " +
                       std::to_string(since) + " (no status 2 in between)";
        }
    }
    return "";
}

// Walks the log once, keeping the latest status of each output. Sorting by clock would lose the
// order of a status and a sleep request made at the same clock.
std::string auditSleepStatic(const Capture& capture, const std::vector<host::LogEvent>& events) {
    // Log order: what the module had transmitted when it asked to sleep.
    std::vector<int> status(capture.pins.size(), -1);
    std::vector<int64_t> since(capture.pins.size(), 0);
    for (const host::LogEvent& e : events) {
        if (e.module != capture.module) continue;
        if (e.kind == host::LogEvent::Kind::Status) {
            for (size_t k = 0; k < capture.pins.size(); ++k)
                if (capture.pins[k] == e.pin) {
                    status[k] = e.status;
                    since[k] = e.t;
                }
        } else if (e.kind == host::LogEvent::Kind::Sleep) {
            for (size_t k = 0; k < capture.pins.size(); ++k) {
                if (status[k] == SE_STATUS_STREAMING)
                    return "sleep request at clock " + std::to_string(e.t) + " while output " +
                           capture.names[k] + " streams (status 2 at clock " +
                           std::to_string(since[k]) + ")";
                if (status[k] < 0)
                    return "sleep request at clock " + std::to_string(e.t) + " before output " +
                           capture.names[k] + " reported any status";
            }
        }
    }
    return "";
}

// Returns the first fault only. The finite check comes first but needs finite inputs, as a module
// may pass a NaN on. auditNoDenormals is not run here.
std::string auditAll(const Capture& capture, const std::vector<host::LogEvent>& events,
                     bool finiteInputs) {
    if (finiteInputs) {
        std::string f = auditFinite(capture);
        if (!f.empty()) return f;
    }
    std::string s = auditStatusHolds(capture, events);
    if (!s.empty()) return s;
    return auditSleepStatic(capture, events);
}

RenderResult renderScenario(host::Host& host, const std::shared_ptr<host::Library>& library,
                            const Scenario& scenario, const std::function<void(int64_t clock)>& beforeBlock) {
    host::Patch patch(host, scenario.sampleRate, scenario.blockSize);
    host::Instance& instance =
        patch.add("m", library, scenario.linked ? host::LinkMode::TableProvider : host::LinkMode::Unwired);
    // Inputs and links are set before the first block so that they apply from clock 0.
    for (const Drive& d : scenario.drives) instance.setInput(d.pin, d.plan);
    if (scenario.linked)
        for (const host::PinInfo& p : instance.pins())
            if (p.isLink() && p.direction == SE_DIR_IN) instance.setLink(p.index, linkDirectory(), true);
    RenderResult result;
    result.pins = instance.pins();
    result.capture.watch(instance);
    int64_t done = 0;
    size_t split = 0;
    while (done < scenario.length) {
        int32_t count = scenario.blockSize;
        if (!scenario.splits.empty()) count = scenario.splits[split++ % scenario.splits.size()];
        // The lower bound of 1 keeps the loop moving even for a split of 0. With blocks of 64,
        // splits 10 and 200 and a length of 100, the counts are 10, 64, 10 and 16.
        count = static_cast<int32_t>(std::clamp<int64_t>(count, 1, std::min<int64_t>(scenario.blockSize, scenario.length - done)));
        if (beforeBlock) beforeBlock(patch.clock());
        patch.renderBlock(count);
        result.capture.append(instance, count);
        done += count;
    }
    result.events = patch.events();
    return result;
}

std::string renderAndAudit(host::Host& host, const std::shared_ptr<host::Library>& library,
                           const Scenario& scenario) {
    RenderResult r = renderScenario(host, library, scenario);
    std::string fault = auditAll(r.capture, r.events, scenario.finiteInputs);
    if (fault.empty()) return "";
    // Name the input sequence: parse the clock back out of the fault text.
    int64_t clock = scenario.length;
    // The first match is the fault's own clock; a status fault names the clock of the status later
    // in the text. Without a match the scenario's length stands, which shows the whole plan.
    const size_t at = fault.find("at clock ");
    if (at != std::string::npos) clock = std::atoll(fault.c_str() + at + 9);
    return fault + " " + scenario.describe(r.pins, clock);
}

intptr_t linkDirectory() {
    using namespace wavetables;
    // Built on the first call and never freed, so the address handed to modules stays valid until
    // the process ends.
    static const auto* directory = [] {
        auto* dir = new const float*[kDirectoryEntries];
        for (int e = 0; e < kDirectoryEntries; ++e) {
            const size_t n = e == 0 ? size_t{kSinePoints} : size_t{kTableFloats};
            auto* t = new float[n];
            for (size_t k = 0; k < n; ++k) {
                // Points past kCyclePoints wrap to the start of the cycle, so the extra floats at
                // a row's end repeat its first ones. The divisor 512.0 must agree with
                // kCyclePoints for the sine to close.
                const size_t point = e == 0 ? k % kCyclePoints : (k % kRowFloats) % kCyclePoints;
                t[k] = static_cast<float>(std::sin(6.283185307179586 * static_cast<double>(point) / 512.0));
            }
            dir[e] = t;
        }
        return dir;
    }();
    return reinterpret_cast<intptr_t>(directory);
}

double uniform(Rng& rng, double lo, double hi) {
    // The top 53 bits, as many as a double's significand holds, give an exact fraction from 0 up
    // to but not including 1.
    const double u = static_cast<double>(rng() >> 11) * 0x1.0p-53;
    return lo + (hi - lo) * u;
}

// Keeps no state, so a noise stream has the same value at a clock however the render is split into
// blocks.
double hashUnit(uint64_t seed, int64_t clock) {
    return static_cast<double>(splitmix(seed ^ splitmix(static_cast<uint64_t>(clock))) >> 11) * 0x1.0p-53;
}

bool isDrivenInput(const host::PinInfo& pin) {
    return pin.direction == SE_DIR_IN && (pin.isAudio() || pin.isList());
}

// Range bounds are divided by 10, in either order: 10 and -10 give -1 to 1. Without a usable range
// the span covers 0 and the default with 1 to spare on each side, so a default of 0.5 gives -1 to
// 1.5.
std::pair<double, double> valueSpan(const host::PinInfo& pin) {
    if (pin.range) {
        const double lo = std::min(pin.range->lower, pin.range->upper) / 10.0;
        const double hi = std::max(pin.range->lower, pin.range->upper) / 10.0;
        if (hi > lo) return {lo, hi};
    }
    const double d = pin.defaultValue();
    return {std::min(d, 0.0) - 1.0, std::max(d, 0.0) + 1.0};
}

namespace {

// Needs a length and block size of at least 1. Clock 0 is clamped away because randomDrive already
// puts a segment there.
int64_t randomClock(Rng& rng, int64_t length, int32_t blockSize) {
    const int64_t blocks = std::max<int64_t>(1, length / blockSize);
    const int64_t base = static_cast<int64_t>(rng() % static_cast<uint64_t>(blocks)) * blockSize;
    int64_t c = 0;
    switch (rng() % 4) {
    case 0: c = base; break;                                  // at a block start
    case 1: c = base + blockSize / 2; break;                  // mid-block
    case 2: c = base + blockSize - 1; break;                  // the last sample of a block
    default: c = static_cast<int64_t>(rng() % static_cast<uint64_t>(length)); break;
    }
    return std::clamp<int64_t>(c, 1, std::max<int64_t>(1, length - 1));
}

void addRandomSegment(Drive& d, const host::PinInfo& pin, Rng& rng, int64_t clock, int64_t end,
                      double staticBias) {
    if (pin.isList()) {
        // Without this return, the draw below would take a remainder by zero.
        if (pin.entries.empty()) {
            d.add(clock, host::Signal::constant(pin.defaultValue()), "list default");
            return;
        }
        const host::ListEntry& e = pin.entries[rng() % pin.entries.size()];
        d.add(clock, host::Signal::constant(static_cast<float>(e.value)),
              "list " + std::to_string(e.value) + " (" + e.text + ")");
        return;
    }
    const auto [lo, hi] = valueSpan(pin);
    const double width = hi - lo;
    const double pick = uniform(rng, 0.0, 1.0);
    // At a bias of 0.5 this is 0.6: constants inside the span get 0.45, those beyond it 0.15, and
    // noise and sweeps 0.2 each. A bias of 1 leaves 0.1 for the two streams.
    const double constantShare = 0.3 + 0.6 * staticBias;
    if (pick < constantShare * 0.75) {
        const auto v = static_cast<float>(uniform(rng, lo, hi));
        d.add(clock, host::Signal::constant(v), "const " + formatValue(v));
    } else if (pick < constantShare) {
        // Beyond the span, on either side, by up to half its width.
        const double off = uniform(rng, 0.0, 0.5 * width);
        const auto v = static_cast<float>(rng() % 2 ? hi + off : lo - off);
        d.add(clock, host::Signal::constant(v), "const " + formatValue(v) + " (beyond span)");
    } else if (pick < constantShare + (1 - constantShare) / 2) {
        // The seed goes into the text too, so a reported noise input can be rebuilt without
        // replaying the engine.
        const uint64_t seed = rng();
        const double a = uniform(rng, lo, hi), b = uniform(rng, lo, hi);
        const double nlo = std::min(a, b), nhi = std::max(a, b);
        d.add(clock, host::Signal::streaming([seed, nlo, nhi](int64_t c) {
                  return static_cast<float>(nlo + (nhi - nlo) * hashUnit(seed, c));
              }),
              "noise " + formatValue(nlo) + ".." + formatValue(nhi) + " seed " + std::to_string(seed));
    } else {
        const double a = uniform(rng, lo - 0.25 * width, hi + 0.25 * width);
        const double b = uniform(rng, lo - 0.25 * width, hi + 0.25 * width);
        // Two segments may share a clock, and the minimum of 1 then prevents a division by zero.
        // Otherwise the sweep would reach `b` at `end`, so its last sample is one step short.
        const int64_t span = std::max<int64_t>(1, end - clock);
        d.add(clock, host::Signal::streaming([a, b, clock, span](int64_t c) {
                  return static_cast<float>(a + (b - a) * static_cast<double>(c - clock) / static_cast<double>(span));
              }),
              "sweep " + formatValue(a) + "->" + formatValue(b) + " over " + std::to_string(span));
    }
}

}  // namespace

Drive randomDrive(const host::PinInfo& pin, Rng& rng, int64_t length, int32_t blockSize,
                  double staticBias) {
    Drive d;
    d.pin = pin.index;
    // One segment at clock 0 plus up to six changes. Sorting gives each segment its end, the next
    // one's start, and the ascending order describe() relies on.
    std::vector<int64_t> clocks{0};
    const int changes = static_cast<int>(rng() % 7);
    for (int k = 0; k < changes; ++k) clocks.push_back(randomClock(rng, length, blockSize));
    std::sort(clocks.begin(), clocks.end());
    for (size_t k = 0; k < clocks.size(); ++k) {
        const int64_t end = k + 1 < clocks.size() ? clocks[k + 1] : length;
        addRandomSegment(d, pin, rng, clocks[k], end, staticBias);
    }
    return d;
}

Scenario randomScenario(const std::vector<host::PinInfo>& pins, Rng& rng, double staticBias,
                        int64_t maxLength) {
    static const float kRates[] = {8000.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f};
    static const int32_t kBlocks[] = {1, 3, 16, 64, 100, 256, 1000, 4096};
    Scenario s;
    s.sampleRate = kRates[rng() % std::size(kRates)];
    s.blockSize = kBlocks[rng() % std::size(kBlocks)];
    // Aims for three blocks at least, within the maximum. With a maximum of 10000, blocks of 64
    // give lengths from 192 to 9999, while blocks of 4096 give exactly 10000.
    const int64_t minLength = std::min<int64_t>(maxLength, 3 * static_cast<int64_t>(s.blockSize));
    s.length = minLength + static_cast<int64_t>(rng() % static_cast<uint64_t>(std::max<int64_t>(1, maxLength - minLength)));
    if (s.blockSize == 1) s.length = std::min<int64_t>(s.length, 4000);  // one call per sample
    s.linked = rng() % 8 != 0;  // now and then the link is left unwired
    if (rng() % 3 == 0) {
        // Shorter blocks now and then, as a host does at the end of a render or after a reset.
        for (int k = 0; k < 5; ++k)
            s.splits.push_back(1 + static_cast<int32_t>(rng() % static_cast<uint64_t>(s.blockSize)));
        // Ends each cycle of five random lengths with a full block.
        s.splits.push_back(s.blockSize);
    }
    // Comes after the length is final, since the change clocks and sweeps are drawn to fit it.
    for (const host::PinInfo& p : pins)
        if (isDrivenInput(p)) s.drives.push_back(randomDrive(p, rng, s.length, s.blockSize, staticBias));
    return s;
}

}  // namespace validate
