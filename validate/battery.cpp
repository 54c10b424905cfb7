#include "validate/battery.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <set>
#include <sstream>
#include <vector>

#include "host/error.h"
#include "host/pin_text.h"
#include "validate/audit.h"
#include "validate/isolate.h"

namespace validate {

namespace {

using LibraryPtr = std::shared_ptr<host::Library>;

// A check's answer: "" or "ok: NOTE" passes, anything else is the failure.
bool passed(const std::string& text) { return text.empty() || text.rfind("ok:", 0) == 0; }

struct Check {
    std::string name;
    std::function<std::string()> run;
    double timeoutSeconds;
};

// The callback of a bare host: answers nothing, refuses shared blocks.
intptr_t bareHost(SEModuleRecord*, int32_t request, intptr_t index, intptr_t, void*, float) {
    if (request == SE_REQ_SHARED_TABLE && index != 0) *reinterpret_cast<float**>(index) = nullptr;
    return 0;
}

SEModuleRecord* makeBare(const LibraryPtr& lib) {
    return static_cast<SEModuleRecord*>(lib->makeModule()(0, 1, &bareHost, nullptr));
}

void destroyRecord(SEModuleRecord* r) { r->dispatch(r, SE_OP_CLOSE_DESTROY, 0, 0, nullptr, 0.0f); }

// The pin table as the host reads it before open.
std::vector<host::PinInfo> pinTable(const LibraryPtr& lib) {
    SEModuleRecord* r = makeBare(lib);
    if (r == nullptr) throw host::Error("makeModule(0, 1) returned null");
    r->dispatch(r, SE_OP_SET_SAMPLE_RATE, 0, 0, nullptr, 48000.0f);
    r->dispatch(r, SE_OP_SET_BLOCK_SIZE, 0, 64, nullptr, 0.0f);
    std::vector<host::PinInfo> pins = host::readPinTable(r);
    destroyRecord(r);
    return pins;
}

bool allZero(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t k = 0; k < n; ++k)
        if (b[k] != 0) return false;
    return true;
}

std::string str(const char* s) { return s != nullptr ? std::string(s) : std::string(); }

// --- exports ---

std::string checkProperties(const LibraryPtr& lib) {
    SEModuleProperties rec;
    std::memset(&rec, 0xA5, sizeof rec);
    const SEModuleProperties before = rec;
    const int32_t r = lib->getModuleProperties()(0, &rec);
    if (r != 1) return "getModuleProperties(0) returned " + std::to_string(r) + ", not 1";
    if (rec.id1 == nullptr || rec.id2 == nullptr || rec.about == nullptr)
        return "getModuleProperties(0) left an identity text or the about text unset";
    if (str(rec.id1).empty() || str(rec.id2).empty()) return "an identity string is empty";
    if (rec.reserved12 != before.reserved12 || rec.reserved16 != before.reserved16)
        return "getModuleProperties(0) wrote the fields at offsets 12/16 it must leave alone";
    if (rec.flags != 2240 && rec.flags != 2230)
        return "flags word " + std::to_string(rec.flags) + " is neither 2240 nor 2230";
    const std::string about = str(rec.about);
    const size_t nl = about.find('\n');
    if (nl == std::string::npos || nl == 0 || about.compare(nl + 1, 4, "Ver:") != 0)
        return "about text does not start with a title line and a \"Ver:\" line";
    for (int32_t index : {1, 2, -1, 1000}) {
        std::memset(&rec, 0x5A, sizeof rec);
        const SEModuleProperties untouched = rec;
        const int32_t a = lib->getModuleProperties()(index, &rec);
        if (a != 0) return "getModuleProperties(" + std::to_string(index) + ") returned " + std::to_string(a);
        if (std::memcmp(&rec, &untouched, sizeof rec) != 0)
            return "getModuleProperties(" + std::to_string(index) + ") wrote into the record";
    }
    return "";
}

std::string checkMakeModule(const LibraryPtr& lib) {
    const std::pair<int32_t, int32_t> refused[] = {{1, 1}, {1, 2}, {-1, 1}, {0, 3}, {0, 0}, {0, -1}, {0, 4}};
    for (auto [index, type] : refused)
        if (lib->makeModule()(index, type, &bareHost, nullptr) != nullptr)
            return "makeModule(" + std::to_string(index) + ", " + std::to_string(type) + ") did not return null";
    for (int k = 0; k < 20; ++k) {
        SEModuleRecord* m = makeBare(lib);
        if (m == nullptr) return "makeModule(0, 1) returned null";
        if (m->magic != SE_RECORD_MAGIC || m->dispatch == nullptr || m->process == nullptr || m->event == nullptr)
            return "makeModule(0, 1) returned a record without its magic word or operations";
        if (k % 2 == 1) {  // destroyed after open, and (even k) straight after creation
            m->dispatch(m, SE_OP_SET_SAMPLE_RATE, 0, 0, nullptr, 44100.0f);
            m->dispatch(m, SE_OP_SET_BLOCK_SIZE, 0, 256, nullptr, 0.0f);
            m->dispatch(m, SE_OP_OPEN, 0, 0, nullptr, 0.0f);
        }
        destroyRecord(m);
        auto* g = static_cast<SEModuleRecord*>(lib->makeModule()(0, 2, &bareHost, nullptr));
        if (g == nullptr || g->dispatch == nullptr) return "makeModule(0, 2) returned no GUI record";
        destroyRecord(g);  // GUI opcode 1 destroys it
    }
    return "";
}

std::string checkPinDeclaration(const LibraryPtr& lib) {
    SEModuleRecord* r = makeBare(lib);
    if (r == nullptr) return "makeModule(0, 1) returned null";
    r->dispatch(r, SE_OP_SET_SAMPLE_RATE, 0, 0, nullptr, 48000.0f);
    r->dispatch(r, SE_OP_SET_BLOCK_SIZE, 0, 64, nullptr, 0.0f);
    std::string fault;
    int count = 0;
    int outputs = 0;
    auto declare = [&](int32_t index, SEPinProperties& p) {
        std::memset(&p, 0, sizeof p);
        return r->dispatch(r, SE_OP_PIN_PROPERTIES, index, 0, &p, 0.0f);
    };
    for (int32_t i = 0; i < 4096 && fault.empty(); ++i) {
        SEPinProperties p;
        if (declare(i, p) == 0) {
            if (!allZero(&p, sizeof p)) fault = "declaration of index " + std::to_string(i) + " returned false but wrote the record";
            count = i;
            break;
        }
        const std::string where = "pin " + std::to_string(i) + " (" + str(p.name) + ")";
        if (p.direction != SE_DIR_IN && p.direction != SE_DIR_OUT && p.direction != SE_DIR_PARAMETER)
            fault = where + ": direction code " + std::to_string(p.direction);
        else if (p.datatype != SE_DT_LIST && p.datatype != SE_DT_FSAMPLE && p.datatype != SE_DT_LINK)
            fault = where + ": datatype code " + std::to_string(p.datatype);
        else if (p.variableAddress == nullptr)
            fault = where + ": no bound member";
        else if (p.name == nullptr && p.direction != SE_DIR_PARAMETER)
            fault = where + ": no name";
        else if (p.flags != 0 && p.flags != SE_PIN_FLAG_512)
            fault = where + ": flags " + std::to_string(p.flags);
        SEPinProperties again;
        declare(i, again);
        if (fault.empty() && std::memcmp(&p, &again, sizeof p) != 0)
            fault = where + ": a second declaration answered differently";
        if (p.direction == SE_DIR_OUT && p.datatype == SE_DT_FSAMPLE) ++outputs;
        if (i == 4095) fault = "pin declaration answers true for 4096 indices";
    }
    // Contiguous: nothing past the first false, nor below 0.
    for (int32_t i : {count + 1, count + 2, count + 7, count + 64, count + 1000, -1, -2}) {
        if (!fault.empty()) break;
        SEPinProperties p;
        if (declare(i, p) != 0 || !allZero(&p, sizeof p))
            fault = "pin declaration answers or writes for index " + std::to_string(i) +
                    " although index " + std::to_string(count) + " ended the table";
    }
    if (fault.empty() && outputs == 0) fault = "no audio output pin";
    destroyRecord(r);
    if (!fault.empty()) return fault;
    return "ok: " + std::to_string(count) + " pins";
}

std::string checkTexts(const LibraryPtr& lib) {
    SEModuleRecord* r = makeBare(lib);
    if (r == nullptr) return "makeModule(0, 1) returned null";
    std::vector<SEPinProperties> raw;
    for (int32_t i = 0; i < 4096; ++i) {
        SEPinProperties p;
        std::memset(&p, 0, sizeof p);
        if (r->dispatch(r, SE_OP_PIN_PROPERTIES, i, 0, &p, 0.0f) == 0) break;
        raw.push_back(p);
    }
    std::string fault;
    for (size_t i = 0; i < raw.size() && fault.empty(); ++i) {
        const SEPinProperties& p = raw[i];
        const std::string where = "pin " + std::to_string(i) + " (" + str(p.name) + ")";
        const std::string def = str(p.defaultValue), list = str(p.listOrRange);
        if (p.datatype == SE_DT_LIST) {
            std::vector<host::ListEntry> entries;
            try {
                entries = host::parseListText(list);
            } catch (const host::Error& e) {
                fault = where + ": list text \"" + list + "\": " + e.what();
                break;
            }
            if (entries.empty()) fault = where + ": empty list";
            for (const auto& e : entries)
                if (e.text.empty() || e.text.front() == ' ' || e.text.back() == ' ')
                    fault = where + ": list entry \"" + e.text + "\" is empty or has spaces around it";
            if (fault.empty() && p.defaultValue != nullptr) {
                auto v = host::parseNumber(def);
                bool found = false;
                for (const auto& e : entries) found = found || (v && *v == e.value);
                if (!found) fault = where + ": default \"" + def + "\" is no value of the list \"" + list + "\"";
            }
        } else if (p.datatype == SE_DT_FSAMPLE) {
            std::optional<double> d;
            if (!def.empty()) {  // an empty default text counts as none
                d = host::parseNumber(def);
                if (!d || !std::isfinite(*d)) fault = where + ": default \"" + def + "\" is not a number";
            }
            if (fault.empty() && p.listOrRange != nullptr) {
                std::vector<double> v;
                std::stringstream s(list);
                std::string item;
                while (std::getline(s, item, ',')) {
                    auto x = host::parseNumber(item);
                    if (!x) break;
                    v.push_back(*x);
                }
                if (v.size() != 4 || v[0] != v[2] || v[1] != v[3] || !(v[0] > v[1]))
                    fault = where + ": range \"" + list + "\" is not \"upper,lower,upper,lower\"";
                else if (d && (*d > v[0] || *d < v[1]))
                    fault = where + ": default " + def + " lies outside its range " + list;
            }
        }
    }
    destroyRecord(r);
    return fault;
}

// --- rendering material ---

Scenario defaults(float rate, int32_t block, int64_t length) {
    Scenario s;
    s.sampleRate = rate;
    s.blockSize = block;
    s.length = length;
    return s;
}

// Every list input stepped through all its entries in turn (the others at their defaults),
// each entry held `hold` samples so that the changes fall at every offset of a block.
Scenario listSteps(const std::vector<host::PinInfo>& pins, float rate, int32_t block, int64_t hold) {
    Scenario s = defaults(rate, block, 0);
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

std::string withLabel(const std::string& label, const std::string& fault) {
    return fault.empty() ? fault : label + ": " + fault;
}

std::string checkRates(const LibraryPtr& lib, float rate, int32_t block) {
    const auto pins = pinTable(lib);
    host::Host h;
    const int64_t length = std::max<int64_t>(3 * static_cast<int64_t>(block), 2000);
    std::string f = withLabel("defaults", renderAndAudit(h, lib, defaults(rate, block, length)));
    if (!f.empty()) return f;
    return renderAndAudit(h, lib, listSteps(pins, rate, block, 61));
}

std::string checkCycles(const LibraryPtr& lib, uint64_t seed) {
    const auto pins = pinTable(lib);
    host::Host kept;
    Rng rng(seed ^ 0xC1C1E5ull);
    const int cycles = 40;
    for (int k = 0; k < cycles; ++k) {
        host::Host fresh;
        Scenario s = randomScenario(pins, rng, 0.5, 700);
        s.label = "cycle " + std::to_string(k);
        std::string f = renderAndAudit(k % 2 ? kept : fresh, lib, s);
        if (!f.empty()) return f;
    }
    return "ok: " + std::to_string(cycles) + " cycles";
}

// Wires every link input of the instance to the table provider.
host::Instance& linked(host::Instance& m) {
    for (const host::PinInfo& p : m.pins())
        if (p.isLink() && p.direction == SE_DIR_IN) m.setLink(p.index, linkDirectory(), true);
    return m;
}

int firstAudioInput(const host::Instance& m) {
    for (const host::PinInfo& p : m.pins())
        if (p.direction == SE_DIR_IN && p.isAudio()) return p.index;
    return -1;
}

// Renders patches side by side, block by block, and audits every instance.
std::string renderTogether(const std::vector<host::Patch*>& patches, int blocks,
                           const std::string& label) {
    std::vector<std::vector<Capture>> caps(patches.size());
    for (size_t k = 0; k < patches.size(); ++k)
        for (auto& m : patches[k]->modules()) {
            caps[k].emplace_back();
            caps[k].back().watch(*m);
        }
    for (int b = 0; b < blocks; ++b)
        for (size_t k = 0; k < patches.size(); ++k) {
            patches[k]->renderBlock(patches[k]->blockSize());
            for (size_t i = 0; i < caps[k].size(); ++i)
                caps[k][i].append(*patches[k]->modules()[i], patches[k]->blockSize());
        }
    for (size_t k = 0; k < patches.size(); ++k)
        for (size_t i = 0; i < caps[k].size(); ++i) {
            std::string f = auditAll(caps[k][i], patches[k]->events(), true);
            if (!f.empty())
                return label + ", patch " + std::to_string(k) + " (rate " +
                       formatValue(patches[k]->sampleRate()) + "), instance " + caps[k][i].module + ": " + f;
        }
    return "";
}

std::string checkInstances(const LibraryPtr& lib, uint64_t seed) {
    Rng rng(seed ^ 0x1257A4CEull);
    host::Host h;
    std::vector<std::unique_ptr<host::Patch>> patches;
    patches.push_back(std::make_unique<host::Patch>(h, 48000.0f, 64));
    host::Patch& p = *patches.back();
    const int count = 4;
    for (int k = 0; k < count; ++k) {
        host::Instance& m = linked(p.add("m" + std::to_string(k), lib));
        for (const host::PinInfo& pin : m.pins()) {
            if (isDrivenInput(pin)) m.setInput(pin.index, randomDrive(pin, rng, 64 * 40, 64, 0.5).plan);
        }
    }
    // A chain: each instance's first output feeds the next one's first audio input.
    for (int k = 0; k + 1 < count; ++k) {
        host::Instance& a = *p.modules()[static_cast<size_t>(k)];
        host::Instance& b = *p.modules()[static_cast<size_t>(k + 1)];
        const int in = firstAudioInput(b);
        if (in >= 0 && !a.outputPins().empty())
            p.wire(a.name() + ":#" + std::to_string(a.outputPins()[0]), b.name() + ":#" + std::to_string(in));
    }
    patches.push_back(std::make_unique<host::Patch>(h, 48000.0f, 100));
    linked(patches.back()->add("n0", lib));
    linked(patches.back()->add("n1", lib));
    std::string f = renderTogether({patches[0].get(), patches[1].get()}, 40,
                                   "four instances in one patch beside a second patch");
    if (!f.empty()) return f;
    // The first patch goes; the second keeps rendering on the host's shared blocks.
    patches.erase(patches.begin());
    return renderTogether({patches[0].get()}, 10, "after the first patch was destroyed");
}

std::string checkRateSequence(const LibraryPtr& lib) {
    host::Host h;
    std::vector<std::unique_ptr<host::Patch>> patches;
    for (float rate : {44100.0f, 96000.0f, 8000.0f, 192000.0f, 48000.0f}) {
        patches.push_back(std::make_unique<host::Patch>(h, rate, 64));
        linked(patches.back()->add("r" + std::to_string(static_cast<int>(rate)), lib));
        // Each renders a little as soon as it is open, before the next one opens.
        std::string f = renderTogether({patches.back().get()}, 4, "opened at " + formatValue(rate));
        if (!f.empty()) return f;
    }
    std::vector<host::Patch*> all;
    for (auto& p : patches) all.push_back(p.get());
    return renderTogether(all, 8, "all five rendered after the last opened");
}

// Process calls write exactly their stretch of every output and nothing of the inputs.
std::string checkStretches(const LibraryPtr& lib, uint64_t seed) {
    const auto pins = pinTable(lib);
    constexpr uint32_t kCanary = 0x7FA5A5A5u;  // a NaN no module computes
    // Calls inside the block first, so that an overrun shows here before it reaches the end of
    // the buffer (where the address sanitizer, if present, stops the run).
    const std::pair<int32_t, int32_t> calls[] = {{0, 1}, {5, 1}, {10, 20}, {1, 62}, {0, 63}, {32, 32}, {0, 64}, {63, 1}};
    for (int streaming = 0; streaming < 2; ++streaming) {
        host::Host h;
        host::Patch patch(h, 48000.0f, 64);
        host::Instance& m = linked(patch.add("m", lib));
        for (const host::PinInfo& p : pins) {
            if (!isDrivenInput(p) || !p.isAudio() || !streaming) continue;
            const auto [lo, hi] = valueSpan(p);
            const uint64_t s = seed + static_cast<uint64_t>(p.index);
            m.setInput(p.index, host::streamPlan([s, lo = lo, hi = hi](int64_t c) {
                return static_cast<float>(lo + (hi - lo) * hashUnit(s, c));
            }));
        }
        // Half blocks, so that a module writing past its stretch is caught by the canaries
        // below rather than at the end of the buffer.
        patch.renderBlock(32);
        patch.renderBlock(32);
        for (auto [offset, count] : calls) {
            std::vector<std::vector<float>> inputs;
            for (const host::PinInfo& p : pins) {
                if (!p.isAudio()) continue;
                float* b = m.buffer(p.index);
                if (p.direction == SE_DIR_OUT)
                    for (int k = 0; k < 64; ++k) std::memcpy(b + k, &kCanary, sizeof kCanary);
                else if (p.direction == SE_DIR_IN)
                    inputs.emplace_back(b, b + 64);
            }
            m.callProcess(offset, count);
            size_t in = 0;
            const std::string call = "process(" + std::to_string(offset) + ", " + std::to_string(count) +
                                     ") with " + (streaming ? "streaming" : "default") + " inputs, block 64";
            for (const host::PinInfo& p : pins) {
                if (!p.isAudio()) continue;
                const float* b = m.buffer(p.index);
                if (p.direction == SE_DIR_IN && std::memcmp(b, inputs[in++].data(), 64 * sizeof(float)) != 0)
                    return call + " wrote into input " + p.name;
                if (p.direction != SE_DIR_OUT) continue;
                for (int k = 0; k < 64; ++k) {
                    uint32_t bits;
                    std::memcpy(&bits, b + k, sizeof bits);
                    // Inside the stretch a module may leave the buffer alone (a routine that has
                    // asked to sleep, or none chosen yet); outside it, it must.
                    const bool inside = k >= offset && k < offset + count;
                    if (!inside && bits != kCanary)
                        return call + " wrote sample " + std::to_string(k) + " of output " + p.name +
                               ", outside its stretch";
                }
            }
        }
    }
    return "";
}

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

struct Hostile {
    std::string name;
    float value;
};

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

// One input driven through `v`: from clock 0, as samples inside a stream, mid-block and at a
// block's last sample; the other inputs keep their defaults.
Scenario hostileOnPin(const host::PinInfo& p, float v, const std::string& vname, uint64_t seed) {
    Scenario s = defaults(48000.0f, 64, 640);
    s.finiteInputs = std::isfinite(v);
    const auto [lo, hi] = valueSpan(p);
    Drive d;
    d.pin = p.index;
    d.add(0, host::Signal::constant(v), "const " + vname);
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
        const auto upper = static_cast<float>(std::max(p.range->upper, p.range->lower) / 10.0);
        const auto lower = static_cast<float>(std::min(p.range->upper, p.range->lower) / 10.0);
        const float width = upper - lower;
        const float inf = std::numeric_limits<float>::infinity();
        for (float v : {std::nextafter(upper, inf), upper + 0.01f * width, std::nextafter(lower, -inf),
                        lower - 0.01f * width}) {
            std::string f = renderAndAudit(h, lib, hostileOnPin(p, v, formatValue(v), seed));
            if (!f.empty()) return f;
            ++tried;
        }
    }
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
        for (int v : {hi + 1, lo - 1, -1, 32767, -32768, 256}) {
            bool listed = false;
            for (const auto& e : p.entries) listed = listed || e.value == v;
            if (listed) continue;
            Scenario s = defaults(48000.0f, 64, 400);
            s.finiteInputs = false;  // what such a value means is the module's own
            s.label = "list value " + std::to_string(v) + " on " + p.name;
            Drive d;
            d.pin = p.index;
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

}  // namespace

int runValidate(const std::string& libraryPath, const ValidateOptions& options, std::ostream& out) {
    LibraryPtr lib;
    try {
        lib = host::Library::load(libraryPath);
    } catch (const std::exception& e) {
        out << "FAIL exports: " << e.what() << "\n0 passed, 1 failed\n";
        return 1;
    }
    const uint64_t seed = options.seed;
    const double t = options.timeoutSeconds;
    std::vector<Check> checks;
    auto add = [&](std::string name, std::function<std::string()> run, double timeout) {
        checks.push_back({std::move(name), std::move(run), timeout});
    };
    add("exports: getModuleProperties", [&] { return checkProperties(lib); }, t);
    add("exports: makeModule", [&] { return checkMakeModule(lib); }, t);
    add("exports: pin declaration", [&] { return checkPinDeclaration(lib); }, t);
    add("exports: list texts, ranges and defaults", [&] { return checkTexts(lib); }, t);
    add("lifecycle: create/open/render/destroy cycles", [&] { return checkCycles(lib, seed); }, t);
    add("lifecycle: several instances alive in one host", [&] { return checkInstances(lib, seed); }, t);
    add("lifecycle: instances opened at different rates", [&] { return checkRateSequence(lib); }, t);
    for (float rate : {8000.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f, 400000.0f})
        for (int32_t block : {1, 3, 64, 1000, 4096})
            add("rates: " + formatValue(rate) + " Hz, block " + std::to_string(block) + ", defaults and list steps",
                [&lib, rate, block] { return checkRates(lib, rate, block); }, t);
    add("bounds: process writes its own stretch of the outputs only", [&] { return checkStretches(lib, seed); }, t);
    add("automation: random input changes inside blocks",
        [&] { return checkAutomation(lib, seed, options.seconds, 0.5, 1, "all"); }, t + options.seconds);
    for (const Hostile& hv : hostileValues())
        add("hostile: " + hv.name + " on every audio input", [&lib, hv, seed] { return checkHostile(lib, hv, seed); }, t);
    add("hostile: values just outside each range", [&] { return checkJustOutside(lib, seed); }, t);
    add("hostile: list values outside the list", [&] { return checkListOutside(lib); }, t);
    add("status: output unchanged from status 1 until status 2",
        [&] { return checkAutomation(lib, seed + 1, 0.0, 0.7, 16, "status"); }, t);
    add("status: sleep requested only while every output is static",
        [&] { return checkAutomation(lib, seed + 2, 0.0, 0.7, 16, "sleep"); }, t);
    add("determinism: one patch rendered twice gives the same samples and events",
        [&] { return checkDeterminism(lib, seed, t / 2); }, t);

    int pass = 0, fail = 0;
    for (const Check& c : checks) {
        IsolatedResult r = runIsolated(c.run, c.timeoutSeconds);
        if (r.completed && passed(r.text)) {
            ++pass;
            out << "PASS " << c.name;
            if (!r.text.empty()) out << " (" << r.text.substr(3 + (r.text.size() > 3 && r.text[3] == ' ')) << ")";
            out << "\n";
        } else {
            ++fail;
            out << "FAIL " << c.name << ": " << r.text << "\n";
        }
        out.flush();
    }
    out << pass << " passed, " << fail << " failed\n";
    return fail == 0 ? 0 : 1;
}

}  // namespace validate
