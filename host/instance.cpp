#include "host/instance.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "host/cycle_clock.h"
#include "host/error.h"
#include "host/sem_module.h"

namespace host {

namespace {

// Process-wide rather than per thread: the host library is also linked into plug-ins that
// hosts load at run time, where a thread-local would cost a lookup on every call (and trips
// the leak sanitizer's scan of such libraries' thread storage). Relaxed: it is set while no
// other thread renders.
std::atomic<CallObserver*> callObserver{nullptr};

CallObserver* currentObserver() { return callObserver.load(std::memory_order_relaxed); }

// The host's own work inside a module's call: the observer sees it bracketed.
struct HostWork {
    CallObserver* observer = currentObserver();
    HostWork() {
        if (observer != nullptr) observer->hostBegins();
    }
    ~HostWork() {
        if (observer != nullptr) observer->hostEnds();
    }
    HostWork(const HostWork&) = delete;
    HostWork& operator=(const HostWork&) = delete;
};

}  // namespace

void setCallObserver(CallObserver* observer) { callObserver.store(observer, std::memory_order_relaxed); }

float PinInfo::defaultValue() const {
    if (!defaultText) return 0.0f;
    std::optional<double> v = parseNumber(*defaultText);
    if (!v) return 0.0f;
    // Audio defaults are panel units: the sample value is a tenth.
    return isAudio() ? sampleValueOfPanel(*v) : static_cast<float>(*v);
}

// Every audio buffer starts on a 4096-byte page boundary (its storage holds a page more than
// the block). Where two buffers lie is then the same on every build, whatever its allocator
// does: otherwise a module's loop that writes one buffer and reads another runs faster or
// slower by half with the distance of the two modulo 4096 (a processor takes a load for one
// of a store whose address agrees in those bits), and the builds' timings differ for the
// allocators' sake. At the same offset in their pages, a load never waits for such a store.
static constexpr size_t kPageFloats = 4096 / sizeof(float);
static float* pageStart(std::vector<float>& storage) {
    const auto address = reinterpret_cast<uintptr_t>(storage.data());
    return storage.data() + (4096 - address % 4096) % 4096 / sizeof(float);
}

namespace {

intptr_t askRecord(void* context, int32_t opcode, int32_t index, void* record) {
    auto* r = static_cast<SEModuleRecord*>(context);
    return r->dispatch(r, opcode, index, 0, record, 0.0f);
}

}  // namespace

void readPinTraits(std::vector<PinInfo>& pins, DescribeQuestion ask, void* context) {
    for (PinInfo& info : pins) {
        frame::PinTraits t;
        std::memset(&t, 0, sizeof t);
        if (ask(context, frame::kTraitsOpcode, info.index, &t) != 0) {
            info.role = static_cast<frame::PinRole>(t.role);
            info.unit = static_cast<frame::PinUnit>(t.unit);
            info.traitFlags = t.flags;
            if (t.group != nullptr) info.group = t.group;
            if (t.reaches != nullptr) info.reaches = t.reaches;
            if (t.delayReach != nullptr) info.delayReach = copyDeclaration(*t.delayReach);
        }
        const char* description = nullptr;
        if (ask(context, frame::kDescriptionOpcode, info.index, &description) != 0 && description != nullptr)
            info.description = description;
    }
}

std::vector<PinInfo> readPinTable(SEModuleRecord* record) {
    std::vector<PinInfo> pins;
    for (int index = 0; index < 4096; ++index) {
        SEPinProperties p;
        std::memset(&p, 0, sizeof p);
        if (record->dispatch(record, SE_OP_PIN_PROPERTIES, index, 0, &p, 0.0f) == 0) break;
        PinInfo info;
        info.index = index;
        info.name = p.name != nullptr ? p.name : "";
        info.direction = p.direction;
        info.datatype = p.datatype;
        if (p.defaultValue != nullptr) info.defaultText = p.defaultValue;
        if (p.listOrRange != nullptr) info.listText = p.listOrRange;
        info.flags = p.flags;
        info.variable = p.variableAddress;
        if (info.isList() && info.listText) info.entries = parseListText(*info.listText);
        if (info.isAudio() && info.listText) info.range = parseRangeText(*info.listText);
        pins.push_back(std::move(info));
    }
    readPinTraits(pins, &askRecord, record);
    return pins;
}

ModuleTraits readModuleTraits(DescribeQuestion ask, void* context) {
    ModuleTraits traits;
    frame::ModuleTraits t;
    std::memset(&t, 0, sizeof t);
    if (ask(context, frame::kTraitsOpcode, frame::kModuleTraitsIndex, &t) == 0) return traits;
    traits.declared = true;
    traits.moduleClass = static_cast<frame::ModuleClass>(t.moduleClass);
    // At most a few hundred cases: a list without its end is cut there.
    for (int k = 0; t.flushedTails != nullptr && t.flushedTails[k] != nullptr && k < 256; ++k)
        traits.flushedTails.emplace_back(t.flushedTails[k]);
    if (t.flushedBy != nullptr) traits.flushedBy = t.flushedBy;
    return traits;
}

ModuleTraits readModuleTraits(SEModuleRecord* record) { return readModuleTraits(&askRecord, record); }

Instance::Instance(Host& host, std::shared_ptr<Library> library, std::string name,
                   float sampleRate, int32_t blockSize, LinkMode links)
    : host_(host),
      library_(std::move(library)),
      name_(std::move(name)),
      sampleRate_(sampleRate),
      blockSize_(blockSize) {
    if (library_->face() == Interface::Version3) {
        // The processor asks its rate and block size at open; its pins are the description's.
        sem_ = std::make_unique<SemModule>(*this, *library_);
        pins_ = library_->describedPins();
        auto ask = [](void* context, int32_t opcode, int32_t index, void* record) {
            return static_cast<SemModule*>(context)->describe(opcode, index, record);
        };
        readPinTraits(pins_, ask, sem_.get());
        traits_ = readModuleTraits(ask, sem_.get());
    } else {
        // The reserved pointer is the host's own: the record echoes it, and the callback finds
        // the instance through it.
        void* made = library_->makeModule()(0, 1, &Instance::hostCallback, this);
        if (made == nullptr) throw Error("library '" + library_->path() + "': makeModule(0, 1) returned null");
        record_ = static_cast<SEModuleRecord*>(made);
        if (record_->magic != SE_AUDIO_MAGIC || record_->version != SE_RECORD_VERSION || record_->reserved != this)
            throw Error("library '" + library_->path() + "': makeModule returned no audio record");
        record_->dispatch(record_, SE_OP_SET_SAMPLE_RATE, 0, 0, nullptr, sampleRate_);
        record_->dispatch(record_, SE_OP_SET_BLOCK_SIZE, 0, blockSize_, nullptr, 0.0f);
        pins_ = readPinTable(record_);
        traits_ = readModuleTraits(record_);
    }
    const size_t n = pins_.size();
    storage_.resize(n);
    buffers_.assign(n, nullptr);
    plans_.resize(n);
    planCursor_.assign(n, 0);
    wired_.assign(n, false);
    external_.assign(n, false);
    externalStatus_.assign(n, SE_STATUS_ONE_OFF);
    externalValue_.assign(n, 0.0f);
    connected_.assign(n, false);
    linkValue_.assign(n, 0);
    outputStatus_.assign(n, -1);
    linkOutput_.assign(n, 0);
    heldOutput_.assign(n, 0.0f);
    downstream_.resize(n);
    semBuffers_.assign(n, nullptr);
    listValue_.assign(n, 0.0f);
    semStreaming_.assign(n, -1);
    semStaticAt_.assign(n, -1);
    // Room for a few events per pin and block: a block's statuses, its wired sources'
    // transmissions and resumes never make the queues grow while they fit.
    pending_.reserve(4 * n + 64);
    due_.reserve(4 * n + 64);
    if (sem_) semEvents_.reserve(4 * n + 64);
    for (const PinInfo& pin : pins_) {
        const auto i = static_cast<size_t>(pin.index);
        if (pin.isAudio()) {
            storage_[i].assign(static_cast<size_t>(blockSize_) + kPageFloats, 0.0f);
            buffers_[i] = pageStart(storage_[i]);
            if (pin.variable != nullptr) *static_cast<float**>(pin.variable) = buffers_[i];
        }
        if (pin.isInput() && !pin.isLink()) plans_[i] = constantPlan(pin.defaultValue());
        if (pin.isLink() && pin.isInput() && links == LinkMode::TableProvider) linkTableProvider(pin.index);
    }
}

void Instance::open() {
    if (opened_) return;
    opened_ = true;
    if (sem_) {
        if (sem_->open() != sem::kOk) throw Error("module '" + name_ + "': open() was refused");
        giveBuffers(0);
        return;
    }
    record_->dispatch(record_, SE_OP_OPEN, 0, 0, nullptr, 0.0f);
}

Instance::~Instance() {
    if (record_ != nullptr) record_->dispatch(record_, SE_OP_CLOSE_DESTROY, 0, 0, nullptr, 0.0f);
}

int Instance::pinIndex(const std::string& nameOrIndex) const {
    // A pin's own name first: names may begin with '#' ("# Active Waves").
    for (const PinInfo& pin : pins_)
        if (pin.name == nameOrIndex) return pin.index;
    if (!nameOrIndex.empty() && nameOrIndex[0] == '#') {
        std::optional<double> v = parseNumber(nameOrIndex.substr(1));
        if (v && *v >= 0 && *v < static_cast<double>(pins_.size()) && *v == std::floor(*v))
            return static_cast<int>(*v);
        throw Error("module '" + name_ + "' has no pin " + nameOrIndex);
    }
    throw Error("module '" + name_ + "' has no pin named '" + nameOrIndex + "'");
}

std::vector<int> Instance::outputPins() const {
    std::vector<int> out;
    for (const PinInfo& pin : pins_)
        if (pin.direction == SE_DIR_OUT && pin.isAudio()) out.push_back(pin.index);
    return out;
}

void Instance::setInput(int pin, InputPlan plan) {
    const PinInfo& info = pins_.at(static_cast<size_t>(pin));
    if (!info.isInput()) throw Error("pin '" + info.name + "' of '" + name_ + "' is not an input");
    if (wired_[static_cast<size_t>(pin)])
        throw Error("pin '" + info.name + "' of '" + name_ + "' is already wired");
    if (external_[static_cast<size_t>(pin)])
        throw Error("pin '" + info.name + "' of '" + name_ + "' is fed from outside");
    std::stable_sort(plan.begin(), plan.end(),
                     [](const Segment& a, const Segment& b) { return a.start < b.start; });
    plans_[static_cast<size_t>(pin)] = std::move(plan);
    planCursor_[static_cast<size_t>(pin)] = 0;
}

void Instance::addSegment(int pin, Segment segment) {
    const auto i = static_cast<size_t>(pin);
    auto& plan = plans_.at(i);
    segment.start = std::max(segment.start, clock_);
    // Segments that ended before the current clock (their status went out, and a later one
    // began) are never read again: dropped, so that a plan changed while playing stays short.
    size_t ended = 0;
    while (ended + 1 < planCursor_[i] && plan[ended + 1].start <= clock_) ++ended;
    plan.erase(plan.begin(), plan.begin() + static_cast<std::ptrdiff_t>(ended));
    planCursor_[i] -= ended;
    // Keep clock order; a segment at the same clock as the last replaces nothing, it follows.
    auto it = std::upper_bound(plan.begin() + static_cast<std::ptrdiff_t>(planCursor_[static_cast<size_t>(pin)]),
                               plan.end(), segment.start,
                               [](int64_t c, const Segment& s) { return c < s.start; });
    plan.insert(it, std::move(segment));
}

void Instance::wireFrom(int pin, Instance& source, int sourcePin) {
    const auto i = static_cast<size_t>(pin);
    const PinInfo& info = pins_.at(i);
    const PinInfo& from = source.pins_.at(static_cast<size_t>(sourcePin));
    if (!info.isInput())
        throw Error("cannot wire into '" + name_ + ":" + info.name + "': it is an output");
    if (from.direction != SE_DIR_OUT)
        throw Error("cannot wire from '" + source.name_ + ":" + from.name + "': it is not an output");
    const bool audio = info.isAudio() && from.isAudio();
    const bool link = info.isLink() && from.isLink();
    if (!audio && !link)
        throw Error("cannot wire '" + source.name_ + ":" + from.name + "' to '" + name_ + ":" +
                    info.name + "': only audio to audio and link to link pins can be wired");
    if (wired_[i]) throw Error("input '" + name_ + ":" + info.name + "' is wired twice");
    if (external_[i]) throw Error("input '" + name_ + ":" + info.name + "' is fed from outside");
    if (opened_) throw Error("input '" + name_ + ":" + info.name + "' is wired after its module opened");
    wired_[i] = true;
    connected_[i] = true;
    plans_[i].clear();
    if (audio) {
        buffers_[i] = source.buffers_[static_cast<size_t>(sourcePin)];
        if (info.variable != nullptr) *static_cast<float**>(info.variable) = buffers_[i];
    } else {
        // Nothing until the source transmits its value.
        linkValue_[i] = 0;
        if (info.variable != nullptr) *static_cast<intptr_t*>(info.variable) = 0;
    }
    source.downstream_[static_cast<size_t>(sourcePin)].push_back({this, pin});
}

void Instance::unwire(int pin) {
    const auto i = static_cast<size_t>(pin);
    const PinInfo& info = pins_.at(i);
    if (!wired_[i]) return;
    wired_[i] = false;
    connected_[i] = false;
    if (info.isAudio()) {
        // Back to its own buffer, holding 0 from now on (the plan's segment sends the status).
        std::fill(storage_[i].begin(), storage_[i].end(), 0.0f);
        buffers_[i] = pageStart(storage_[i]);
        if (info.variable != nullptr) *static_cast<float**>(info.variable) = buffers_[i];
        plans_[i] = {Segment{clock_, Signal::constant(0.0f)}};
        planCursor_[i] = 0;
    } else {
        linkValue_[i] = 0;
        queue(Pending{clock_, 1, 0, Pending::Kind::Status, pin, SE_STATUS_ONE_OFF, 0.0f, false, true, 0});
    }
}

void Instance::unwireDownstream() {
    for (auto& targets : downstream_) {
        for (const Downstream& d : targets) d.instance->unwire(d.pin);
        targets.clear();
    }
}

void Instance::forgetDownstream(const Instance* target) {
    for (auto& targets : downstream_)
        targets.erase(std::remove_if(targets.begin(), targets.end(),
                                     [target](const Downstream& d) { return d.instance == target; }),
                      targets.end());
}

void Instance::setLink(int pin, intptr_t value, bool connected) {
    const auto i = static_cast<size_t>(pin);
    if (!pins_.at(i).isLink()) throw Error("pin '" + pins_[i].name + "' is not a link pin");
    if (pins_[i].variable != nullptr) *static_cast<intptr_t*>(pins_[i].variable) = value;
    linkValue_[i] = value;
    connected_[i] = connected;
}

void Instance::linkTableProvider(int pin) {
    setLink(pin, host_.tableProvider().linkValue(), true);
}

void Instance::scheduleResume(int64_t clock, int32_t index) {
    queue(Pending{clock, 1, 0, Pending::Kind::Resume, index, 0, 0.0f, false});
}

void Instance::feedExternally(int pin) {
    const auto i = static_cast<size_t>(pin);
    const PinInfo& info = pins_.at(i);
    if (!info.isInput() || info.isLink())
        throw Error("pin '" + info.name + "' of '" + name_ + "' cannot be fed from outside");
    if (wired_[i]) throw Error("pin '" + info.name + "' of '" + name_ + "' is already wired");
    if (started_) throw Error("pin '" + info.name + "' of '" + name_ + "' is fed from outside after the first block");
    external_[i] = true;
    plans_[i].clear();
    planCursor_[i] = 0;
}

void Instance::reserveEvents(size_t count) {
    pending_.reserve(pending_.capacity() + count);
    due_.reserve(due_.capacity() + count);
}

void Instance::reportStatus(int pin, int64_t clock, int status, float value) {
    const auto i = static_cast<size_t>(pin);
    if (!external_.at(i)) throw Error("pin '" + pins_[i].name + "' of '" + name_ + "' is not fed from outside");
    if (!started_) {
        externalStatus_[i] = status;
        externalValue_[i] = value;
        return;
    }
    queue(Pending{clock, 1, 0, Pending::Kind::Status, pin, status, value, pins_[i].isList()});
}

void Instance::queue(Pending p) {
    p.seq = ++seq_;
    pending_.push_back(p);
}

void Instance::log(LogEvent::Kind kind, int64_t t, int pin, int status) {
    if (log_ == nullptr) return;
    LogEvent e;
    e.t = t;
    e.module = name_;
    e.kind = kind;
    if (kind == LogEvent::Kind::Status) {
        e.pin = pin;
        e.pinName = pin >= 0 && pin < static_cast<int>(pins_.size()) ? pins_[static_cast<size_t>(pin)].name : "";
        e.status = status;
    }
    log_->push_back(std::move(e));
}

// A list value becomes the 16-bit member; saturate so that no value converts out of range.
static int16_t toListValue(float v) {
    if (!(v == v)) return 0;
    return static_cast<int16_t>(std::clamp(v, -32768.0f, 32767.0f));
}

void Instance::fillOwnInputs(int64_t start, int32_t count) {
    const int64_t end = start + count;
    for (const PinInfo& pin : pins_) {
        const auto i = static_cast<size_t>(pin.index);
        if (!pin.isInput() || wired_[i] || external_[i]) continue;
        const InputPlan& plan = plans_[i];
        // Status changes of the segments that begin in this block (or before it, if late).
        while (planCursor_[i] < plan.size() && plan[planCursor_[i]].start < end) {
            const Segment& s = plan[planCursor_[i]];
            const bool stream = s.signal.kind == Signal::Kind::Stream;
            queue(Pending{std::max(s.start, start), 1, 0, Pending::Kind::Status, pin.index,
                          stream ? SE_STATUS_STREAMING : SE_STATUS_ONE_OFF, s.signal.value,
                          pin.isList()});
            ++planCursor_[i];
        }
        if (!pin.isAudio() || plan.empty()) continue;
        float* buf = buffers_[i];
        for (size_t k = 0; k < plan.size(); ++k) {
            const int64_t segStart = std::max(plan[k].start, start);
            const int64_t segEnd = k + 1 < plan.size() ? std::min(plan[k + 1].start, end) : end;
            if (segEnd <= segStart) continue;
            const Signal& sig = plan[k].signal;
            if (sig.kind == Signal::Kind::Constant) {
                std::fill(buf + (segStart - start), buf + (segEnd - start), sig.value);
            } else if (sig.fill) {
                sig.fill(segStart, buf + (segStart - start), static_cast<int32_t>(segEnd - segStart));
            } else {
                for (int64_t c = segStart; c < segEnd; ++c) buf[c - start] = sig.stream(c);
            }
        }
    }
}

void Instance::queueInitialStatuses(int64_t start) {
    started_ = true;
    // The initial status of every input, in pin order, ahead of anything a source transmits
    // at the same clock: a wired or link input starts static, a planned one with its first
    // segment, an external one as reported.
    for (const PinInfo& pin : pins_) {
        const auto i = static_cast<size_t>(pin.index);
        if (!pin.isInput()) continue;
        Pending p{start, 0, 0, Pending::Kind::Status, pin.index, SE_STATUS_ONE_OFF, 0.0f, false};
        // A link input not wired from an instance receives its value here (the host's table
        // provider, or what setLink gave); a wired one with its source's status.
        if (pin.isLink() && !wired_[i]) {
            p.writeLink = true;
            p.linkValue = linkValue_[i];
        }
        if (external_[i]) {
            p.status = externalStatus_[i];
            p.listValue = externalValue_[i];
            p.writeList = pin.isList();
        } else if (!wired_[i] && !pin.isLink()) {
            const InputPlan& plan = plans_[i];
            if (plan.empty() || plan[0].start > start) continue;
            const Segment& s = plan[0];
            p.status = s.signal.kind == Signal::Kind::Stream ? SE_STATUS_STREAMING : SE_STATUS_ONE_OFF;
            p.listValue = s.signal.value;
            p.writeList = pin.isList();
            planCursor_[i] = 1;
        }
        queue(p);
    }
}

void Instance::start(int64_t clock) {
    open();
    if (started_) return;
    queueInitialStatuses(clock);
    // Version 3 has no calls between blocks: the statuses go out with the first block.
    if (sem_) return;
    // The planned inputs' buffers hold their values before the statuses that read them.
    fillOwnInputs(clock, blockSize_);
    deliverDue(clock);
}

// Moves the events due before `end` into due_ in delivery order: clock order (a late event
// goes out at `start`), at one clock the initial statuses first, then arrival order. Neither
// the partition nor the sort allocates.
void Instance::takeDue(int64_t start, int64_t end) {
    due_.clear();
    size_t kept = 0;
    for (size_t k = 0; k < pending_.size(); ++k) {
        if (pending_[k].clock >= end) {
            pending_[kept++] = pending_[k];
            continue;
        }
        due_.push_back(pending_[k]);
        due_.back().clock = std::max(due_.back().clock, start);
    }
    pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(kept), pending_.end());
    std::sort(due_.begin(), due_.end(), [](const Pending& a, const Pending& b) {
        if (a.clock != b.clock) return a.clock < b.clock;
        if (a.priority != b.priority) return a.priority < b.priority;
        return a.seq < b.seq;
    });
}

void Instance::deliverDue(int64_t clock) {
    open();
    if (sem_) return;  // delivered with the next block
    blockStart_ = clock;
    takeDue(clock, clock + 1);
    resting_ = sleeping_ && !noSleep_;
    for (const Pending& p : due_) {
        clock_ = p.clock;
        deliver(p, 0);
    }
    clock_ = clock;
}

void Instance::renderBlock(int64_t start, int32_t count) {
    if (sem_) {
        renderBlockSem(start, count);
        return;
    }
    open();
    blockStart_ = start;
    if (!started_) queueInitialStatuses(start);
    fillOwnInputs(start, count);
    // Every audio pin's buffer address goes into its member before each block, as the host
    // does: a module never keeps one from an earlier block.
    for (const PinInfo& pin : pins_)
        if (pin.isAudio() && pin.variable != nullptr)
            *static_cast<float**>(pin.variable) = buffers_[static_cast<size_t>(pin.index)];

    const int64_t end = start + count;
    takeDue(start, end);
    // A sleep asked for in an earlier block holds from this block's start until an event.
    resting_ = sleeping_ && !noSleep_;

    int32_t pos = 0;
    auto stretch = [&](int32_t to) {
        if (to <= pos) return;
        clock_ = start + pos;
        if (!resting_) callProcess(pos, to - pos);
        else holdOutputs(pos, to);
        noteLastOutputs(to - 1);
        pos = to;
    };
    for (const Pending& p : due_) {
        const auto offset = static_cast<int32_t>(p.clock - start);
        stretch(offset);
        clock_ = p.clock;
        deliver(p, offset);
    }
    stretch(count);
    // Modules that hold their output read the previous block's last sample at position
    // blockSize - 1; after a shorter block that is where the host puts it.
    if (count < blockSize_)
        for (const PinInfo& pin : pins_)
            if (pin.direction == SE_DIR_OUT && pin.isAudio()) {
                float* buf = buffers_[static_cast<size_t>(pin.index)];
                buf[blockSize_ - 1] = buf[count - 1];
            }
    clock_ = end;
}

// A sleeping module's outputs hold their last sample: the buffer's older content at these
// positions may come from a shorter block, or never have been written.
void Instance::holdOutputs(int32_t from, int32_t to) {
    for (const PinInfo& pin : pins_)
        if (pin.direction == SE_DIR_OUT && pin.isAudio()) {
            float* buf = buffers_[static_cast<size_t>(pin.index)];
            std::fill(buf + from, buf + to, heldOutput_[static_cast<size_t>(pin.index)]);
        }
}

void Instance::noteLastOutputs(int32_t at) {
    for (const PinInfo& pin : pins_)
        if (pin.direction == SE_DIR_OUT && pin.isAudio())
            heldOutput_[static_cast<size_t>(pin.index)] = buffers_[static_cast<size_t>(pin.index)][at];
}

void Instance::callProcess(int32_t offset, int32_t count) {
    if (sem_) {
        // A call inside a block: the addresses advanced by its offset, as the host does.
        open();
        giveBuffers(offset);
        semCallStart_ = blockStart_ + offset;
        processSem(count, nullptr);
        return;
    }
    // Every block comes here: with nothing watching or timing the call, it is a plain jump
    // into the module (no frame of its own); the rest is the watched path.
    if (opened_ && meter_ == nullptr && currentObserver() == nullptr) {
        record_->process(record_->object, offset, count);
        return;
    }
    callProcessWatched(offset, count);
}

void Instance::callProcessWatched(int32_t offset, int32_t count) {
    open();
    CallObserver* const observer = currentObserver();
    if (observer != nullptr) observer->moduleBegins(*this, CallObserver::Call::Process, -1, 0, offset, count);
    if (meter_ == nullptr) {
        record_->process(record_->object, offset, count);
    } else {
        const uint64_t t0 = cycleStamp();
        record_->process(record_->object, offset, count);
        meter_->called(count, cycleStamp() - t0);
    }
    if (observer != nullptr) observer->moduleEnds();
}

void Instance::deliver(const Pending& p, int32_t offset) {
    CallObserver* const observer = currentObserver();
    if (p.kind == Pending::Kind::Resume) {
        if (observer != nullptr) observer->moduleBegins(*this, CallObserver::Call::Resume, p.pin, 0, offset, 0);
        record_->dispatch(record_, SE_OP_RESUME, p.pin, 0, nullptr, 0.0f);
        if (observer != nullptr) observer->moduleEnds();
        return;
    }
    // Any event wakes a sleeping module, which first hears that it resumes (opcode 8, index 0).
    if (resting_) {
        if (observer != nullptr) observer->moduleBegins(*this, CallObserver::Call::Resume, 0, 0, offset, 0);
        record_->dispatch(record_, SE_OP_RESUME, 0, 0, nullptr, 0.0f);
        if (observer != nullptr) observer->moduleEnds();
    }
    resting_ = false;
    sleeping_ = false;
    const PinInfo& info = pins_[static_cast<size_t>(p.pin)];
    if (p.writeList && info.variable != nullptr)
        *static_cast<int16_t*>(info.variable) = toListValue(p.listValue);
    if (p.writeLink && info.variable != nullptr) *static_cast<intptr_t*>(info.variable) = p.linkValue;
    SEEvent e{};
    e.timeStamp = static_cast<int32_t>(static_cast<uint32_t>(clock_));
    e.eventType = SE_EVENT_PIN_STATUS;
    e.intParam1 = p.status;
    e.ptrParam = reinterpret_cast<void*>(static_cast<intptr_t>(p.pin));
    if (observer != nullptr) observer->moduleBegins(*this, CallObserver::Call::Status, p.pin, p.status, offset, 0);
    record_->event(record_->object, &e);
    if (observer != nullptr) observer->moduleEnds();
}

int64_t Instance::widenClock(int32_t clock32) const {
    const auto delta = static_cast<int32_t>(static_cast<uint32_t>(clock32) - static_cast<uint32_t>(clock_));
    return clock_ + delta;
}

intptr_t Instance::hostCallback(SEModuleRecord* record, int32_t request, intptr_t index,
                                intptr_t value, void* pointer, float opt) {
    auto* self = static_cast<Instance*>(record->reserved);
    if (self == nullptr) return 0;
    const HostWork work;
    return self->answer(request, index, value, pointer, opt);
}

intptr_t Instance::answer(int32_t request, intptr_t index, intptr_t value, void* pointer, float opt) {
    switch (request) {
    case SE_REQ_OUTPUT_STATUS: {
        const int pin = static_cast<int>(index);
        const int64_t t = widenClock(static_cast<int32_t>(reinterpret_cast<intptr_t>(pointer)));
        if (pin < 0 || pin >= static_cast<int>(pins_.size())) return 0;
        const PinInfo& info = pins_[static_cast<size_t>(pin)];
        // A link output's value travels with its status: read it now, as transmitted.
        const bool link = info.isLink() && info.variable != nullptr;
        transmitted(pin, t, static_cast<int>(value), link, link ? *static_cast<const intptr_t*>(info.variable) : 0);
        return 0;
    }
    case SE_REQ_PIN_CONNECTED:
        return index >= 0 && index < static_cast<intptr_t>(pins_.size()) && connected_[static_cast<size_t>(index)] ? 1 : 0;
    case SE_REQ_SAMPLE_CLOCK:
        return static_cast<intptr_t>(static_cast<int32_t>(static_cast<uint32_t>(clock_)));
    case SE_REQ_BLOCK_START:
        return static_cast<intptr_t>(static_cast<int32_t>(static_cast<uint32_t>(blockStart_)));
    case SE_REQ_PIN_COUNT:
        return static_cast<intptr_t>(pins_.size());
    case SE_REQ_SLEEP:
        log(LogEvent::Kind::Sleep, clock_);
        takeSleep();
        return 0;
    case SE_REQ_SHARED_TABLE: {
        auto** target = reinterpret_cast<float**>(index);
        const char* name = static_cast<const char*>(pointer);
        if (target == nullptr || name == nullptr) return 0;
        auto [address, isNew] = host_.sharedBlock(name, opt, static_cast<int64_t>(value));
        *target = address;
        return isNew ? 1 : 0;
    }
    case SE_REQ_PROCESS_CHANGED:
        log(LogEvent::Kind::Process, clock_);
        if (meter_ != nullptr) meter_->installed(clock_);
        return 0;
    default:
        return 0;
    }
}

int Instance::listInputValue(int pin) const {
    const PinInfo& info = pins_.at(static_cast<size_t>(pin));
    if (!info.isList()) return 0;
    if (info.variable != nullptr) return *static_cast<const int16_t*>(info.variable);
    return toListValue(listValue_[static_cast<size_t>(pin)]);
}

void Instance::transmitted(int pin, int64_t t, int status, bool link, intptr_t linkValue, bool reachesReceivers) {
    outputStatus_[static_cast<size_t>(pin)] = status;
    if (link) linkOutput_[static_cast<size_t>(pin)] = linkValue;
    log(LogEvent::Kind::Status, t, pin, status);
    if (!reachesReceivers) return;
    for (const Downstream& d : downstream_[static_cast<size_t>(pin)])
        d.instance->queue(Pending{t, 1, 0, Pending::Kind::Status, d.pin, status, 0.0f, false, link, linkValue});
}

// --- version 3 ---

void Instance::giveBuffers(int32_t offset) {
    for (const PinInfo& pin : pins_) {
        if (!pin.isAudio()) continue;
        const auto i = static_cast<size_t>(pin.index);
        float* address = buffers_[i] + offset;
        if (semBuffers_[i] == address) continue;
        sem_->setBuffer(pin.index, address);
        semBuffers_[i] = address;
    }
}

void Instance::processSem(int32_t count, const sem::MpEvent* events) {
    CallObserver* const observer = currentObserver();
    if (observer != nullptr) {
        // Status changes happen inside the call: one that carries the change of an input whose
        // status change allocates is reported so.
        CallObserver::Call call = CallObserver::Call::Process;
        int pin = -1;
        for (const sem::MpEvent* e = events; e != nullptr && pin < 0; e = e->next)
            if (e->eventType == sem::kEventPinSet && pins_[static_cast<size_t>(e->parm1)].has(frame::kAllocatingStatus)) {
                call = CallObserver::Call::ProcessWithStatus;
                pin = e->parm1;
            }
        observer->moduleBegins(*this, call, pin, pin >= 0 ? SE_STATUS_ONE_OFF : 0, 0, count);
    }
    if (meter_ == nullptr) {
        sem_->process(count, events);
    } else {
        const uint64_t t0 = cycleStamp();
        sem_->process(count, events);
        meter_->called(count, cycleStamp() - t0);
    }
    if (observer != nullptr) observer->moduleEnds();
}

// The block's events as the host lists them: graph start first in the first call, then by
// time and, at one time, by pin, only the latest of two events for one pin at one time kept.
// A list or link input's event carries its value; an audio input's says whether it streams.
// Resume notifications have no counterpart and are dropped.
const sem::MpEvent* Instance::semEventsOf(bool graphStart) {
    semEvents_.clear();
    if (graphStart) {
        SemEvent e{blockStart_, -1, 0, {}};
        e.event.eventType = sem::kEventGraphStart;
        semEvents_.push_back(e);
    }
    for (const Pending& p : due_) {
        if (p.kind != Pending::Kind::Status) continue;
        const auto i = static_cast<size_t>(p.pin);
        const PinInfo& info = pins_[i];
        // An input's initial status comes before what a source sends at the same time.
        SemEvent e{p.clock, p.pin, (static_cast<uint64_t>(p.priority) << 56) | p.seq, {}};
        e.event.timeDelta = static_cast<int32_t>(p.clock - blockStart_);
        e.event.parm1 = p.pin;
        if (info.isAudio()) {
            e.event.eventType = p.status == SE_STATUS_STREAMING ? sem::kEventStreamingStart : sem::kEventStreamingStop;
        } else if (info.isList()) {
            if (p.writeList) listValue_[i] = p.listValue;
            e.event.eventType = sem::kEventPinSet;
            e.event.parm2 = 4;
            e.event.parm3 = toListValue(listValue_[i]);
        } else if (info.isLink()) {
            if (p.writeLink) linkValue_[i] = p.linkValue;
            const auto value = static_cast<int64_t>(linkValue_[i]);
            e.event.eventType = sem::kEventPinSet;
            e.event.parm2 = 8;
            e.event.parm3 = static_cast<int32_t>(static_cast<uint64_t>(value) & 0xFFFFFFFFu);
            e.event.parm4 = static_cast<int32_t>(static_cast<uint64_t>(value) >> 32);
        } else {
            continue;
        }
        semEvents_.push_back(e);
    }
    std::sort(semEvents_.begin(), semEvents_.end(), [](const SemEvent& a, const SemEvent& b) {
        if (a.clock != b.clock) return a.clock < b.clock;
        if (a.pin != b.pin) return a.pin < b.pin;
        return a.seq < b.seq;
    });
    size_t kept = 0;
    for (size_t k = 0; k < semEvents_.size(); ++k) {
        if (kept > 0 && semEvents_[kept - 1].clock == semEvents_[k].clock && semEvents_[kept - 1].pin == semEvents_[k].pin)
            --kept;
        semEvents_[kept++] = semEvents_[k];
    }
    semEvents_.resize(kept);
    for (size_t k = 0; k < kept; ++k) semEvents_[k].event.next = k + 1 < kept ? &semEvents_[k + 1].event : nullptr;
    return kept > 0 ? &semEvents_[0].event : nullptr;
}

void Instance::renderBlockSem(int64_t start, int32_t count) {
    open();
    blockStart_ = start;
    semCallStart_ = start;
    clock_ = start;
    if (!started_) queueInitialStatuses(start);
    fillOwnInputs(start, count);
    takeDue(start, start + count);
    giveBuffers(0);
    const sem::MpEvent* events = semEventsOf(!semGraphStarted_);
    semGraphStarted_ = true;
    if (sleeping_ && !noSleep_ && events == nullptr) {
        // Not called: its outputs hold their last sample (the host leaves its buffers alone).
        holdOutputs(0, count);
    } else {
        // Any event wakes it, from the start of the block its event falls in.
        sleeping_ = false;
        processSem(count, events);
        noteLastOutputs(count - 1);
    }
    clock_ = start + count;
}

int32_t Instance::semSetPin(int32_t time, int32_t pin, int32_t size, const void* data) {
    const HostWork work;
    if (pin < 0 || pin >= static_cast<int32_t>(pins_.size()) || time < 0 || data == nullptr) return sem::kFail;
    const PinInfo& info = pins_[static_cast<size_t>(pin)];
    if (info.isInput() || !info.isLink()) return sem::kFail;
    int64_t value = 0;
    if (size == 8) {
        std::memcpy(&value, data, 8);
    } else if (size == 4) {
        int32_t v = 0;
        std::memcpy(&v, data, 4);
        value = v;
    } else {
        return sem::kFail;
    }
    transmitted(pin, semCallStart_ + time, SE_STATUS_ONE_OFF, true, static_cast<intptr_t>(value), true);
    return sem::kOk;
}

// What the host records of an output: a repeated "streaming" is no news to the receivers, nor a
// second "static" at the same time; each is logged as the module sent it.
int32_t Instance::semSetPinStreaming(int32_t time, int32_t pin, bool streaming) {
    const HostWork work;
    if (pin < 0 || pin >= static_cast<int32_t>(pins_.size())) return sem::kFail;
    const PinInfo& info = pins_[static_cast<size_t>(pin)];
    if (info.isInput() || !info.isAudio()) return sem::kFail;
    const auto i = static_cast<size_t>(pin);
    const int64_t t = semCallStart_ + std::max(time, 0);
    bool news = true;
    if (streaming) {
        news = semStreaming_[i] != 1;
        semStreaming_[i] = 1;
    } else {
        news = !(semStreaming_[i] == 0 && semStaticAt_[i] == t);
        semStreaming_[i] = 0;
        semStaticAt_[i] = t;
    }
    transmitted(pin, t, streaming ? SE_STATUS_STREAMING : SE_STATUS_ONE_OFF, false, 0, news);
    return sem::kOk;
}

// Taken from the next block on, unless an event already waits for the instance: then it is
// ignored, and not remembered.
int32_t Instance::semSleep() {
    const HostWork work;
    log(LogEvent::Kind::Sleep, clock_);
    takeSleep();
    return sem::kOk;
}

// The one sleep rule of both faces: a request holds from the next block on, unless an event
// already waits for the instance (then it is not remembered: the module asks again).
void Instance::takeSleep() {
    if (pending_.empty()) sleeping_ = true;
}

int32_t Instance::semSharedMemory(const char16_t* name, void** ret, float rate, int32_t sizeBytes,
                                  int32_t* needInitialise) {
    const HostWork work;
    if (needInitialise != nullptr) *needInitialise = 0;
    if (ret == nullptr) return sem::kFail;
    *ret = nullptr;
    if (name == nullptr || sizeBytes <= 0) return sem::kFail;  // look-ups: none of ours asks
    const std::string ascii = asciiOfUtf16(name);
    // A table is one per name and rate cut to whole hertz (-1: any rate), of whole floats.
    const float rateKey = rate == -1.0f ? -1.0f : std::trunc(rate);
    const auto [address, isNew] = host_.sharedBlock(ascii, rateKey, (static_cast<int64_t>(sizeBytes) + 3) / 4);
    if (address == nullptr) return sem::kFail;
    *ret = address;
    if (needInitialise != nullptr) *needInitialise = isNew ? 1 : 0;
    return sem::kOk;
}

}  // namespace host
