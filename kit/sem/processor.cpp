#include "kit/sem/processor.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "kit/float_control.h"

namespace sem {

namespace {

// Beyond these a host's answer is taken as a fault: open fails and nothing renders.
constexpr int32_t kMaxBlockSize = 1 << 16;
constexpr int32_t kMaxPins = 4096;
// A list longer than this is not followed further in one call (a list whose last event points
// back into it would never end).
constexpr int32_t kMaxEventsPerCall = 1 << 16;

// A 32-bit clock the module reports, widened near `reference`: the clocks wrap modulo 2^32.
int64_t widen(int32_t clock32, int64_t reference) {
    const auto delta = static_cast<int32_t>(static_cast<uint32_t>(clock32) - static_cast<uint32_t>(reference));
    return reference + delta;
}

// Whether `address` lies in the block of `blockSize` floats at `block` (compared as numbers:
// the two may belong to different objects).
bool insideBlock(const float* address, const float* block, int32_t blockSize) {
    if (block == nullptr) return false;
    const auto a = reinterpret_cast<uintptr_t>(address);
    const auto b = reinterpret_cast<uintptr_t>(block);
    return a >= b && a < b + static_cast<uintptr_t>(blockSize) * sizeof(float);
}

int32_t clock32(int64_t clock) { return static_cast<int32_t>(static_cast<uint32_t>(clock)); }

// A pin-set value as a signed integer, when it has the size its pin's type gives it (an enum's
// 4 bytes, an int64's 8); false for any other size, which no host sends: a link given 4 bytes
// would point the module at no table directory.
bool integerValue(const MpEvent& e, int32_t size, int64_t& value) {
    if (e.parm2 != size) return false;
    const char* data = e.extraData != nullptr ? e.extraData : reinterpret_cast<const char*>(&e.parm3);
    if (size == 8) {
        std::memcpy(&value, data, 8);
    } else {
        int32_t v;
        std::memcpy(&v, data, 4);
        value = v;
    }
    return true;
}

}  // namespace

const PluginTable Processor::kPluginTable = {
    {&Processor::queryInterface, &Processor::addRef, &Processor::release},
    &Processor::setHost,
    &Processor::open,
    &Processor::setBuffer,
    &Processor::process,
    &Processor::receiveMessageFromGui,
};

const DescribeTable Processor::kDescribeTable = {
    {&Processor::describeQueryInterface, &Processor::describeAddRef, &Processor::describeRelease},
    &Processor::describe,
};

Processor* Processor::create(const ModuleMaker& maker) {
    auto* p = new (std::nothrow) Processor();
    if (p == nullptr) return nullptr;
    {
        // A module's construction may build tables (the pitch tables of the rate it starts with).
        const FloatControlScope floatControl;
        p->module_ = maker.create(&Processor::hostCallback, p);
    }
    if (p->module_ == nullptr) {
        delete p;
        return nullptr;
    }
    p->record_ = p->module_->record();
    return p;
}

Processor::~Processor() {
    if (record_ != nullptr) {
        const FloatControlScope floatControl;
        record_->dispatch(record_, SE_OP_CLOSE_DESTROY, 0, 0, nullptr, 0.0f);
    }
    if (host_ != nullptr) host_->table->unknown.release(host_);
}

// --- IMpUnknown ---

int32_t Processor::queryInterface(void* self, const MpGuid* iid, void** ret) {
    if (ret == nullptr) return kNoSupport;
    *ret = nullptr;
    if (iid == nullptr) return kNoSupport;
    Processor* p = of<PluginTable>(self);
    if (*iid == kIidUnknown || *iid == kIidPlugin2) {
        *ret = &p->plugin_;
    } else if (*iid == kIidZrDescribe) {
        *ret = &p->describe_;
    } else {
        return kNoSupport;
    }
    ++p->references_;
    return kOk;
}

int32_t Processor::addRef(void* self) { return ++of<PluginTable>(self)->references_; }

int32_t Processor::release(void* self) {
    Processor* p = of<PluginTable>(self);
    const int32_t left = --p->references_;
    if (left == 0) delete p;
    return left;
}

int32_t Processor::describeQueryInterface(void* self, const MpGuid* iid, void** ret) {
    return queryInterface(&of<DescribeTable>(self)->plugin_, iid, ret);
}
int32_t Processor::describeAddRef(void* self) { return addRef(&of<DescribeTable>(self)->plugin_); }
int32_t Processor::describeRelease(void* self) { return release(&of<DescribeTable>(self)->plugin_); }

int32_t Processor::describe(void* self, int32_t opcode, int32_t index, void* record) {
    Processor* p = of<DescribeTable>(self);
    if (opcode < kFirstDescribeOpcode || record == nullptr) return 0;
    const FloatControlScope floatControl;
    return static_cast<int32_t>(p->record_->dispatch(p->record_, opcode, index, 0, record, 0.0f));
}

// --- IMpPlugin2 ---

int32_t Processor::setHost(void* self, void* host) {
    Processor* p = of<PluginTable>(self);
    if (host == nullptr || p->host_ != nullptr) return kFail;
    auto* unknown = static_cast<Interface<UnknownTable>*>(host);
    void* services = nullptr;
    if (unknown->table->queryInterface(host, &kIidHost, &services) != kOk || services == nullptr) return kNoSupport;
    p->host_ = static_cast<Interface<HostTable>*>(services);
    return kOk;
}

int32_t Processor::open(void* self) {
    Processor* p = of<PluginTable>(self);
    if (p->host_ == nullptr || p->opened_) return kFail;
    const FloatControlScope floatControl;
    return p->openModule();
}

// The module is told its rate and block size, as the version-2 host tells it before open; its
// pins are read as that host reads them; then it opens.
int32_t Processor::openModule() {
    float rate = 0.0f;
    int32_t block = 0;
    host_->table->getSampleRate(host_, &rate);
    host_->table->getBlockSize(host_, &block);
    if (!(rate > 0.0f && rate <= 1.0e7f) || block < 1 || block > kMaxBlockSize) return kFail;
    record_->dispatch(record_, SE_OP_SET_SAMPLE_RATE, 0, 0, nullptr, rate);
    record_->dispatch(record_, SE_OP_SET_BLOCK_SIZE, 0, block, nullptr, 0.0f);

    int32_t count = 0;
    for (SEPinProperties p{}; count < kMaxPins; ++count) {
        std::memset(&p, 0, sizeof p);
        if (record_->dispatch(record_, SE_OP_PIN_PROPERTIES, count, 0, &p, 0.0f) == 0) break;
    }
    pins_.reset(new (std::nothrow) Pin[static_cast<size_t>(count)]);
    if (pins_ == nullptr && count > 0) return kFail;
    int32_t audioPins = 0;
    for (int32_t i = 0; i < count; ++i) {
        SEPinProperties properties{};
        record_->dispatch(record_, SE_OP_PIN_PROPERTIES, i, 0, &properties, 0.0f);
        Pin& pin = pins_[static_cast<size_t>(i)];
        pin.direction = properties.direction;
        pin.datatype = properties.datatype;
        pin.member = properties.variableAddress;
        if (pin.isAudio()) ++audioPins;
    }
    ownBuffers_.reset(new (std::nothrow) float[static_cast<size_t>(audioPins) * static_cast<size_t>(block)]());
    copiedInputs_.reset(new (std::nothrow) int32_t[static_cast<size_t>(audioPins)]);
    if ((ownBuffers_ == nullptr || copiedInputs_ == nullptr) && audioPins > 0) return kFail;
    float* next = ownBuffers_.get();
    for (int32_t i = 0; i < count; ++i) {
        Pin& pin = pins_[static_cast<size_t>(i)];
        if (!pin.isAudio()) continue;
        pin.ownBuffer = next;
        next += block;
        if (pin.ownsBuffer()) copiedInputs_[static_cast<size_t>(copiedCount_++)] = i;
        // Until the host's buffers arrive the module reads and writes its own (zeros).
        if (pin.member != nullptr) *static_cast<float**>(pin.member) = pin.ownBuffer;
    }
    pinCount_ = count;
    blockSize_ = block;
    missingBuffers_ = audioPins;
    opened_ = true;
    record_->dispatch(record_, SE_OP_OPEN, 0, 0, nullptr, 0.0f);
    return kOk;
}

int32_t Processor::setBuffer(void* self, int32_t pin, float* buffer) {
    Processor* p = of<PluginTable>(self);
    if (!p->opened_ || pin < 0 || pin >= p->pinCount_) return kFail;
    Pin& slot = p->pins_[static_cast<size_t>(pin)];
    if (!slot.isAudio()) return kFail;
    if ((slot.hostBuffer == nullptr) != (buffer == nullptr)) p->missingBuffers_ += buffer == nullptr ? 1 : -1;
    if (slot.hostBuffer != buffer) p->steady_ = false;
    slot.hostBuffer = buffer;
    return kOk;
}

int32_t Processor::receiveMessageFromGui(void*, int32_t, int32_t, const void*) { return kOk; }

void Processor::process(void* self, int32_t count, const MpEvent* events) {
    Processor* p = of<PluginTable>(self);
    // Before open, or while an audio pin has no buffer, there is nothing to render into.
    if (!p->opened_ || p->missingBuffers_ != 0 || count <= 0) return;
    // The steady case: a whole block, with nothing to deliver, into the buffers the previous
    // whole block used. The module's routine renders it as the version-2 host calls it.
    // (A call without events after a sleep request is such a call: the host did not take it.)
    if (count == p->blockSize_ && p->steady_ && events == nullptr) {
        if (p->copiedCount_ != 0) p->copyParameters(count);
        p->callStart_ = p->clock_;
        p->inProcess_ = true;
        p->sleepAsked_ = false;
        p->record_->process(p->record_->object, 0, count);
        p->clock_ += count;
        p->sleptBefore_ = p->sleepAsked_;
        if (p->sleptBefore_) p->host_->table->sleep(p->host_);
        p->inProcess_ = false;
        return;
    }
    p->render(std::min(count, p->blockSize_), events);
}

// Out of the steady case's way, so that it keeps the fewest registers.
[[gnu::noinline]] void Processor::copyParameters(int32_t count) {
    for (int32_t k = 0; k < copiedCount_; ++k) {
        const Pin& pin = pins_[static_cast<size_t>(copiedInputs_[static_cast<size_t>(k)])];
        std::copy(pin.hostBuffer, pin.hostBuffer + count, pin.ownBuffer);
    }
}

void Processor::render(int32_t count, const MpEvent* events) {
    const bool wholeBlock = count == blockSize_;
    // Outputs the steady case left in the host's buffers end at their last whole block.
    if (steady_)
        for (int32_t i = 0; i < pinCount_; ++i) {
            Pin& pin = pins_[static_cast<size_t>(i)];
            if (pin.isAudio() && pin.isOutput() && pin.wholeBlockBuffer != nullptr)
                pin.lastOutput = pin.wholeBlockBuffer[blockSize_ - 1];
        }
    for (int32_t i = 0; i < pinCount_; ++i) {
        Pin& pin = pins_[static_cast<size_t>(i)];
        if (!pin.isAudio() || pin.member == nullptr) continue;
        float* view = pin.ownBuffer;
        if (!pin.isOutput()) {
            if (wholeBlock && !pin.ownsBuffer()) view = pin.hostBuffer;
            else std::copy(pin.hostBuffer, pin.hostBuffer + count, pin.ownBuffer);
        } else if (wholeBlock) {
            // After shorter calls the module's outputs are in its own buffers: the host's take
            // them over (this call may write all of them).
            if (!lastCallWhole_) std::copy(pin.ownBuffer, pin.ownBuffer + blockSize_, pin.hostBuffer);
            view = pin.hostBuffer;
            pin.wholeBlockBuffer = pin.hostBuffer;
        } else if (lastCallWhole_ && insideBlock(pin.hostBuffer, pin.wholeBlockBuffer, blockSize_)) {
            // The first shorter call after whole blocks, inside the last whole block's buffer:
            // its own buffer takes that block over.
            std::copy(pin.wholeBlockBuffer, pin.wholeBlockBuffer + blockSize_, pin.ownBuffer);
        }
        *static_cast<float**>(pin.member) = view;
        // A held output reads the previous block's last sample at the block's end.
        if (pin.isOutput()) view[blockSize_ - 1] = pin.lastOutput;
    }

    callStart_ = clock_;
    inProcess_ = true;
    if (firstCall_) {
        // What the module reported at open goes out at the first call's start.
        for (int32_t i = 0; i < pinCount_; ++i)
            if (pins_[static_cast<size_t>(i)].openStatus >= 0) sendOutput(i, pins_[static_cast<size_t>(i)].openStatus, 0);
    }
    // A module that asked to sleep at the previous call's end sleeps, as under the version-2
    // host, until an event reaches it: before that its outputs hold their last sample, and it
    // hears that it resumes before the event. (A call without events after the request means
    // the host did not take it: the module renders.)
    asleep_ = sleptBefore_ && events != nullptr;
    sleepAsked_ = false;

    int32_t position = 0;
    int32_t taken = 0;
    for (const MpEvent* e = events; e != nullptr && taken < kMaxEventsPerCall; e = e->next, ++taken) {
        // Times outside the call, or before an earlier event's, are held to the stretch left.
        const int32_t time = std::clamp(e->timeDelta, position, count - 1);
        renderStretch(position, time);
        position = time;
        clock_ = callStart_ + time;
        // A sleep asked before a status change is the version-2 host's to cancel at the
        // change: only what the module asks after the call's last event counts.
        sleepAsked_ = false;
        apply(*e);
    }
    renderStretch(position, count);
    // Still asleep (no event reached the module), or asked again: the host hears it now.
    sleptBefore_ = asleep_ || sleepAsked_;
    if (sleptBefore_) host_->table->sleep(host_);
    asleep_ = false;

    for (int32_t i = 0; i < pinCount_; ++i) {
        Pin& pin = pins_[static_cast<size_t>(i)];
        if (!pin.isAudio() || !pin.isOutput() || pin.member == nullptr) continue;
        const float* view = *static_cast<float* const*>(pin.member);
        if (view == pin.ownBuffer) std::copy(view, view + count, pin.hostBuffer);
        pin.lastOutput = view[count - 1];
    }
    clock_ = callStart_ + count;
    lastCallWhole_ = wholeBlock;
    steady_ = wholeBlock;
    if (firstCall_) {
        // Every output has a state after the first call: one the module never reported is
        // taken as streaming, what receivers may always assume.
        for (int32_t i = 0; i < pinCount_; ++i)
            if (pins_[static_cast<size_t>(i)].isOutput() && !pins_[static_cast<size_t>(i)].reported)
                sendOutput(i, SE_STATUS_STREAMING, 0);
        firstCall_ = false;
    }
    inProcess_ = false;
}

void Processor::renderStretch(int32_t from, int32_t to) {
    if (to <= from) return;
    clock_ = callStart_ + from;
    if (!asleep_) {
        record_->process(record_->object, from, to - from);
        return;
    }
    for (int32_t i = 0; i < pinCount_; ++i) {
        Pin& pin = pins_[static_cast<size_t>(i)];
        if (!pin.isAudio() || !pin.isOutput() || pin.member == nullptr) continue;
        float* view = *static_cast<float**>(pin.member);
        std::fill(view + from, view + to, from > 0 ? view[from - 1] : pin.lastOutput);
    }
}

// An event from the host, as the input-status change the version-2 host delivers: a value
// written into the pin's member first, then the pin's status (1, a new static value; 2,
// streaming). Events for pins that do not exist, of a kind the pin cannot take or of a size
// other than the pin's type has are ignored.
void Processor::apply(const MpEvent& e) {
    if (e.parm1 < 0 || e.parm1 >= pinCount_) return;
    Pin& pin = pins_[static_cast<size_t>(e.parm1)];
    if (pin.isOutput()) return;
    switch (e.eventType) {
    case kEventStreamingStart:
    case kEventStreamingStop:
        if (!pin.isAudio()) return;
        deliverStatus(e.parm1, e.eventType == kEventStreamingStart ? SE_STATUS_STREAMING : SE_STATUS_ONE_OFF);
        return;
    case kEventPinSet: {
        int64_t value = 0;
        const int32_t size = pin.datatype == SE_DT_LINK ? 8 : 4;  // int64, or enum
        if (pin.isAudio() || !integerValue(e, size, value)) return;
        if (pin.datatype == SE_DT_LIST) {
            // The list member is 16 bits: a value from outside them is held at their ends.
            if (pin.member != nullptr)
                *static_cast<int16_t*>(pin.member) = static_cast<int16_t>(std::clamp<int64_t>(value, INT16_MIN, INT16_MAX));
        } else if (pin.datatype == SE_DT_LINK) {
            if (pin.member != nullptr) *static_cast<intptr_t*>(pin.member) = static_cast<intptr_t>(value);
        } else {
            return;
        }
        deliverStatus(e.parm1, SE_STATUS_ONE_OFF);
        return;
    }
    default:
        return;  // graph start, MIDI, and kinds this module has no pin for
    }
}

void Processor::deliverStatus(int32_t pin, int32_t status) {
    if (asleep_) {
        asleep_ = false;
        const FloatControlScope floatControl;
        record_->dispatch(record_, SE_OP_RESUME, 0, 0, nullptr, 0.0f);
    }
    SEEvent e{};
    e.timeStamp = clock32(clock_);
    e.eventType = SE_EVENT_PIN_STATUS;
    e.intParam1 = status;
    e.ptrParam = reinterpret_cast<void*>(static_cast<intptr_t>(pin));
    record_->event(record_->object, &e);
}

// An output status the module transmits at `clock`: at open it waits for the first call;
// inside a call it goes to the host at its offset from the call's start.
void Processor::reportOutput(int32_t pin, int32_t status, int64_t clock) {
    if (pin < 0 || pin >= pinCount_ || !pins_[static_cast<size_t>(pin)].isOutput()) return;
    if (!inProcess_) {
        if (firstCall_) pins_[static_cast<size_t>(pin)].openStatus = status;
        return;
    }
    const int64_t offset = std::clamp<int64_t>(clock - callStart_, 0, INT32_MAX);
    sendOutput(pin, status, static_cast<int32_t>(offset));
}

// An audio output's status as the host's streaming state; a link or list output's value (read
// from its member now, as the version-2 host reads it with the status) as a pin value.
void Processor::sendOutput(int32_t pin, int32_t status, int32_t time) {
    Pin& slot = pins_[static_cast<size_t>(pin)];
    slot.reported = true;
    if (slot.isAudio()) {
        host_->table->setPinStreaming(host_, time, pin, status == SE_STATUS_STREAMING ? 1 : 0);
    } else if (slot.datatype == SE_DT_LINK) {
        const int64_t value = slot.member != nullptr ? *static_cast<const intptr_t*>(slot.member) : 0;
        host_->table->setPin(host_, time, pin, static_cast<int32_t>(sizeof value), &value);
    } else if (slot.datatype == SE_DT_LIST) {
        const int32_t value = slot.member != nullptr ? *static_cast<const int16_t*>(slot.member) : 0;
        host_->table->setPin(host_, time, pin, static_cast<int32_t>(sizeof value), &value);
    }
}

// A named block of `floatCount` floats: the host's table of that name and rate, in bytes.
intptr_t Processor::sharedBlock(float** block, intptr_t floatCount, const char* name, float rateTag) {
    if (block == nullptr) return 0;
    *block = nullptr;
    if (name == nullptr || floatCount <= 0 || floatCount > INT32_MAX / static_cast<intptr_t>(sizeof(float))) return 0;
    // The names are ASCII: each character one UTF-16 unit.
    char16_t name16[256];
    size_t n = 0;
    for (; name[n] != '\0'; ++n) {
        if (n + 1 >= sizeof name16 / sizeof name16[0]) return 0;
        name16[n] = static_cast<char16_t>(static_cast<unsigned char>(name[n]));
    }
    name16[n] = u'\0';
    void* address = nullptr;
    int32_t needInitialise = 0;
    const int32_t bytes = static_cast<int32_t>(floatCount * static_cast<intptr_t>(sizeof(float)));
    if (host_->table->allocateSharedMemory(host_, name16, &address, rateTag, bytes, &needInitialise) != kOk ||
        address == nullptr)
        return 0;
    *block = static_cast<float*>(address);
    return needInitialise != 0 ? 1 : 0;
}

intptr_t Processor::hostCallback(SEModuleRecord* record, int32_t request, intptr_t index, intptr_t value,
                                 void* pointer, float opt) {
    auto* p = record != nullptr ? static_cast<Processor*>(record->reserved) : nullptr;
    return p != nullptr ? p->answer(request, index, value, pointer, opt) : 0;
}

intptr_t Processor::answer(int32_t request, intptr_t index, intptr_t value, void* pointer, float opt) {
    switch (request) {
    case SE_REQ_OUTPUT_STATUS:
        reportOutput(static_cast<int32_t>(index), static_cast<int32_t>(value),
                     widen(static_cast<int32_t>(reinterpret_cast<intptr_t>(pointer)), clock_));
        return 0;
    case SE_REQ_PIN_CONNECTED:
        return index >= 0 && index < pinCount_ ? 1 : 0;
    case SE_REQ_SAMPLE_CLOCK:
        return clock32(clock_);
    case SE_REQ_BLOCK_START:
        // Each call is a block of its own to the module: its buffers start at the call's start.
        return clock32(callStart_);
    case SE_REQ_PIN_COUNT:
        return pinCount_;
    case SE_REQ_SLEEP:
        // Only a call can ask; the host hears of it at the call's end.
        if (inProcess_) sleepAsked_ = true;
        return 0;
    case SE_REQ_SHARED_TABLE:
        return host_ != nullptr ? sharedBlock(reinterpret_cast<float**>(index), value, static_cast<const char*>(pointer), opt) : 0;
    default:
        return 0;  // the process routine changed: the processor reads it at every stretch
    }
}

}  // namespace sem
