#include "validate/render_checks.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "host/host.h"
#include "validate/module_rules.h"
#include "validate/realtime_watch.h"

namespace validate {

namespace {

// The system calls by which an allocator obtains and gives back memory (x86-64 numbers):
// mprotect, mmap, munmap, brk, mremap, madvise. A sanitizer's allocator makes them where it
// is called, so the allowed allocation brings them along.
bool memorySystemCall(uint64_t n) {
#if defined(__linux__) && defined(__x86_64__)
    return n == 9 || n == 10 || n == 11 || n == 12 || n == 25 || n == 28;
#else
    (void)n;
    return false;
#endif
}

// Brackets every call into the module with the watch and judges what each call did.
class Watcher final : public host::CallObserver {
public:
    int64_t blockClock = 0;  // the clock of the block being rendered
    int64_t processCalls = 0;
    int64_t statusChanges = 0;
    int64_t resumes = 0;
    int64_t obtained = 0;  // calls of the allowed exception that obtained memory
    int64_t released = 0;  // ... that gave it back
    std::string fault;     // the first call that broke the rule
    int64_t faultClock = -1;

    void moduleBegins(const host::Instance& instance, Call call, int pin, int status, int32_t offset,
                      int32_t count) override {
        instance_ = &instance;
        call_ = call;
        pin_ = pin;
        status_ = status;
        offset_ = offset;
        count_ = count;
        inModule_ = true;
        rtwatch::clear();
        rtwatch::begin();
    }

    void moduleEnds() override {
        rtwatch::end();
        inModule_ = false;
        if (call_ == Call::Process || call_ == Call::ProcessWithStatus) ++processCalls;
        else if (call_ == Call::Status) ++statusChanges;
        else ++resumes;
        judge();
    }

    // The host's own work inside a module's call (and outside one: then nothing changes).
    void hostBegins() override {
        if (inModule_) rtwatch::end();
    }
    void hostEnds() override {
        if (inModule_) rtwatch::begin();
    }

private:
    const host::PinInfo* pinInfo() const {
        if (pin_ < 0 || pin_ >= static_cast<int>(instance_->pins().size())) return nullptr;
        return &instance_->pins()[static_cast<size_t>(pin_)];
    }

    std::string where() const {
        const int64_t clock = blockClock + offset_;
        if (call_ == Call::Process || call_ == Call::ProcessWithStatus)
            return "process call (offset " + std::to_string(offset_) + ", " + std::to_string(count_) +
                   " samples) at clock " + std::to_string(clock);
        if (call_ == Call::Resume)
            return "resume notification " + std::to_string(pin_) + " at clock " + std::to_string(clock);
        const host::PinInfo* p = pinInfo();
        // Built piece by piece: GCC 12 warns falsely (-Wrestrict) on "literal" + std::string.
        std::string text = "status change of input '";
        if (p != nullptr) text += p->name;
        else text += '#' + std::to_string(pin_);
        text += "' (status " + std::to_string(status_);
        if (p != nullptr && p->isList()) text += ", list value " + std::to_string(instance_->listInputValue(pin_));
        return text + ") at clock " + std::to_string(clock);
    }

    void judge() {
        const size_t n = rtwatch::noteCount();
        if (n == 0) return;
        // The one exception the design makes: the list input its module declares allocating
        // obtains its memory as it turns on and gives it back as it turns off.
        // A version-3 call carrying such a change may hold it turning on and off again: there
        // both are the exception.
        const bool carried = call_ == Call::ProcessWithStatus;
        const host::PinInfo* p = call_ == Call::Status || carried ? pinInfo() : nullptr;
        const bool window = p != nullptr && p->has(frame::kAllocatingStatus) && p->isList();
        const bool on = window && instance_->listInputValue(pin_) != 0;
        std::string made;
        bool obtainedHere = false, releasedHere = false;
        const rtwatch::Noted* noted = rtwatch::notes();
        for (size_t k = 0; k < n && k < rtwatch::kKept; ++k) {
            const rtwatch::Noted& e = noted[k];
            const bool allowed = window && ((e.kind == rtwatch::Kind::Allocation && (on || carried)) ||
                                            (e.kind == rtwatch::Kind::Free && (!on || carried)) ||
                                            (e.kind == rtwatch::Kind::SystemCall && memorySystemCall(e.detail)));
            if (allowed) {
                obtainedHere = obtainedHere || e.kind == rtwatch::Kind::Allocation;
                releasedHere = releasedHere || e.kind == rtwatch::Kind::Free;
                continue;
            }
            made += (made.empty() ? "" : ", ") + rtwatch::describe(e);
        }
        if (n > rtwatch::kKept) made += (made.empty() ? "" : ", ") + std::string("and ") +
                                        std::to_string(n - rtwatch::kKept) + " more calls";
        obtained += obtainedHere ? 1 : 0;
        released += releasedHere ? 1 : 0;
        if (made.empty() || !fault.empty()) return;
        fault = where() + " made: " + made;
        faultClock = blockClock + offset_;
    }

    const host::Instance* instance_ = nullptr;
    Call call_ = Call::Process;
    int pin_ = -1;
    int status_ = 0;
    int32_t offset_ = 0;
    int32_t count_ = 0;
    bool inModule_ = false;
};

// What the check renders: every list entry in turn at a few rates and block sizes, random
// automation, hostile values on every audio input at once, and a host refusing shared blocks.
std::vector<Scenario> scenarios(const std::vector<host::PinInfo>& pins, uint64_t seed) {
    std::vector<Scenario> out;
    for (const auto& [rate, block] : {std::pair{48000.0f, 64}, std::pair{96000.0f, 1000}, std::pair{44100.0f, 1}})
        out.push_back(listSteps(pins, rate, block, 61));
    for (int round = 0; round < 16; ++round) {
        Rng rng(seed * 7919ull + static_cast<uint64_t>(round));
        Scenario s = randomScenario(pins, rng, 0.5, 12000);
        s.label = "round " + std::to_string(round) + " of seed " + std::to_string(seed);
        out.push_back(std::move(s));
    }
    const float inf = std::numeric_limits<float>::infinity();
    for (const auto& [name, v] : {std::pair{"NaN", std::numeric_limits<float>::quiet_NaN()}, std::pair{"+Inf", inf},
                                  std::pair{"the smallest denormal", std::numeric_limits<float>::denorm_min()}}) {
        for (const host::PinInfo& p : pins) {
            if (!isDrivenInput(p) || !p.isAudio()) continue;
            Scenario s = defaults(48000.0f, 64, 640);
            s.finiteInputs = false;
            s.label = std::string(name) + " on " + p.name;
            Drive d;
            d.pin = p.index;
            d.add(0, host::Signal::constant(v), std::string("const ") + name);
            d.add(200, host::Signal::constant(p.defaultValue()), "const default");
            d.add(331, host::Signal::constant(v), std::string("const ") + name);
            s.drives.push_back(std::move(d));
            out.push_back(std::move(s));
        }
    }
    return out;
}

}  // namespace

std::string checkRealtime(const LibraryPtr& lib, uint64_t seed) {
    const auto pins = pinTable(lib);
    const rtwatch::Coverage coverage = rtwatch::arm();
    if (!coverage.allocations && !coverage.locks && !coverage.systemCalls) {
        rtwatch::disarm();
        return "skip: " + coverage.unwatched;
    }
    const ModuleRules rules = rulesFor(lib);
    Watcher watcher;
    host::setCallObserver(&watcher);
    std::string fault;
    auto render = [&](host::Host& h, const Scenario& s) {
        renderScenario(h, lib, s, [&watcher](int64_t clock) { watcher.blockClock = clock; });
        if (!watcher.fault.empty())
            fault = watcher.fault + " " + s.describe(pins, std::max<int64_t>(watcher.faultClock, 0));
        return fault.empty();
    };
    host::Host kept;
    for (const Scenario& s : scenarios(pins, seed))
        if (!render(kept, s)) break;
    if (fault.empty()) {
        host::Host refusing;
        refusing.refuseSharedBlocks(true);
        Scenario s = defaults(48000.0f, 64, 2000);
        s.label = "a host refusing shared blocks";
        render(refusing, s);
    }
    host::setCallObserver(nullptr);
    rtwatch::disarm();
    if (!fault.empty()) return fault;

    std::string note = "ok: " + std::to_string(watcher.processCalls) + " process calls and " +
                       std::to_string(watcher.statusChanges) + " status changes made none";
    if (watcher.obtained + watcher.released > 0)
        note += "; the one exception, as designed: " + rules.allocatingWhat + ", obtained " +
                std::to_string(watcher.obtained) + " times as " + rules.allocatingPin + " went on and given back " +
                std::to_string(watcher.released) + " times as it went off";
    if (!coverage.unwatched.empty()) note += "; " + coverage.unwatched;
    return note;
}

}  // namespace validate
