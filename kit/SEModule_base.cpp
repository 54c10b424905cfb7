/*
 * Carries the host's calls into a module object and the module's requests back out. The
 * constructor fills a record with static entry points; calls arriving through them restore the
 * object pointer, set the floating-point words and go on to dispatch or deliverEvent, which call
 * the virtual operations a module overrides. The process entry skips that path and runs directly.
 * Pins exist only after open has run, so pin events and getPin find nothing before it. Requests to
 * the host go through callHost, which passes the same record back.
 */
#include "kit/SEModule_base.h"

#include <cstring>

#include "kit/float_control.h"

SEModule_base::SEModule_base(SEHostCallback hostCallback, void* reserved)
    : record_{}, host_(hostCallback) {
    record_.magic = SE_AUDIO_MAGIC;
    record_.version = SE_RECORD_VERSION;
    record_.reserved = reserved;
    // Stored as a SEModule_base pointer because the entries get it back as void* and cast it to
    // exactly this type; a derived address could differ under multiple inheritance.
    record_.object = this;
    record_.dispatch = &SEModule_base::recordDispatch;
    record_.process = &processEntry<&SEModule_base::processNothing>;
    record_.event = &SEModule_base::recordEvent;
    debugAnswer_.one = 1;
    debugAnswer_.processPointerSize = sizeof record_.process;
    // The address of the record's slot, not of the routine in it, so it stays right when
    // setProcessEntry swaps the routine.
    debugAnswer_.processPointerAddress = reinterpret_cast<intptr_t>(&record_.process);
    debugAnswer_.abiVersion = 0;
}

// Needs an object created with new; nothing may touch its members afterwards.
void SEModule_base::destroy() { delete this; }

void SEModule_base::onInputStatusChange(SEPin*) {}

// A pin's status: store it, tell the module, then a one-off change (1) becomes static (0). An
// event of another type than these, or naming no pin, is ignored.
void SEModule_base::deliverEvent(const SEEvent* event) {
    if (event == nullptr) return;
    if (event->eventType == SE_EVENT_PIN_STATUS) {
        // The pin index travels in the event's pointer field, so it is read as an integer and
        // never dereferenced.
        const intptr_t index = reinterpret_cast<intptr_t>(event->ptrParam);
        if (index < 0 || index >= static_cast<intptr_t>(pins_.size())) return;
        SEPin* pin = &pins_[static_cast<size_t>(index)];
        pin->setStatus(event->intParam1);
        onInputStatusChange(pin);
        // The status is read again after the callback: the module still sees 1 during the call,
        // and a status it set itself to something other than 1 is kept.
        if (pin->getStatus() == SE_STATUS_ONE_OFF) pin->setStatus(SE_STATUS_STATIC);
    } else if (event->eventType == 2) {
        onEvent(event);
    }
}

intptr_t SEModule_base::dispatch(int32_t opcode, int32_t index, intptr_t value, void* pointer,
                                 float opt) {
    switch (opcode) {
    case SE_OP_OPEN:
        open();
        return 0;
    case SE_OP_CLOSE_DESTROY:
        // close runs while the object is still whole; after destroy the answer must be a constant,
        // as no member is left to read.
        close();
        destroy();
        return 1;
    case SE_OP_SET_SAMPLE_RATE:
        setSampleRate(opt);
        return 0;
    case SE_OP_SET_BLOCK_SIZE:
        setBlockSize(static_cast<int32_t>(value));
        return 0;
    case SE_OP_PIN_PROPERTIES:
        return pointer != nullptr && getPinProperties(index, static_cast<SEPinProperties*>(pointer)) ? 1 : 0;
    case SE_OP_RESUME:
        onResume();
        if (index > 0) onResumeFollowUp(index);
        return 0;
    case SE_OP_GUI_MESSAGE:
        return onOpcode12(index, value, pointer, opt);
    case SE_OP_DEBUG_QUERY:
        return reinterpret_cast<intptr_t>(&debugAnswer_);
    default:
        return 0;
    }
}

// Declares the pins one index at a time, each into a freshly cleared record, and binds them.
// The host's pin count only sizes the list: the declaration decides how many there are.
void SEModule_base::open() {
    // Opening again rebuilds the list, so pointers from an earlier getPin no longer hold.
    pins_.clear();
    const intptr_t count = callHost(SE_REQ_PIN_COUNT, 0, 0, nullptr, 0.0f);
    // A count of 0 or beyond 4096 only skips the reservation; the list then grows as pins are
    // added.
    if (count > 0 && count <= 4096) pins_.reserve(static_cast<size_t>(count));
    for (int32_t index = 0;; ++index) {
        SEPinProperties properties;
        std::memset(&properties, 0, sizeof properties);
        if (!getPinProperties(index, &properties)) break;
        pins_.emplace_back(this, index, properties);
    }
}

void SEModule_base::close() {}
void SEModule_base::idle() {}
void SEModule_base::setSampleRate(float rate) { sampleRate_ = rate; }
void SEModule_base::setBlockSize(int32_t size) { blockSize_ = size; }
float SEModule_base::getSampleRate() { return sampleRate_; }
int32_t SEModule_base::getBlockSize() { return blockSize_; }
// Declares no pin, so open stops at index 0 unless a module overrides this.
bool SEModule_base::getPinProperties(int32_t, SEPinProperties*) { return false; }
int32_t SEModule_base::reservedA() { return 0; }
int32_t SEModule_base::reservedB() { return 0; }
void SEModule_base::onResume() {}
void SEModule_base::onResumeFollowUp(int32_t) {}
void SEModule_base::onEvent(const SEEvent*) {}
intptr_t SEModule_base::onOpcode12(int32_t, intptr_t, void*, float) { return 0; }

int32_t SEModule_base::SampleClock() {
    return static_cast<int32_t>(callHost(SE_REQ_SAMPLE_CLOCK, 0, 0, nullptr, 0.0f));
}

int32_t SEModule_base::currentBufferOffset(int32_t pinIndex) {
    const auto clock = static_cast<uint32_t>(callHost(SE_REQ_SAMPLE_CLOCK, 0, 0, nullptr, 0.0f));
    const auto start = static_cast<uint32_t>(callHost(SE_REQ_BLOCK_START, pinIndex, 0, nullptr, 0.0f));
    // The 32-bit clocks wrap: their difference is taken modulo 2^32.
    const auto offset = static_cast<int32_t>(clock - start);
    // With a block of 1024, start 0xFFFFFFF0 and clock 0x10 give 32; a clock 10 before the start
    // gives 0, and one 1500 after it gives 1023. A block size of 0 also gives 0.
    if (offset < 0) return 0;
    return offset < blockSize_ ? offset : (blockSize_ > 0 ? blockSize_ - 1 : 0);
}

SEPin* SEModule_base::getPin(int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(pins_.size())) return nullptr;
    return &pins_[static_cast<size_t>(index)];
}

bool SEModule_base::isPinConnected(int32_t index) {
    return callHost(SE_REQ_PIN_CONNECTED, index, 0, nullptr, 0.0f) != 0;
}

void SEModule_base::transmitStatus(int32_t pinIndex, int32_t sampleClock, int32_t status) {
    // The clock travels in the pointer argument.
    callHost(SE_REQ_OUTPUT_STATUS, pinIndex, status,
             reinterpret_cast<void*>(static_cast<intptr_t>(sampleClock)), 0.0f);
}

void SEModule_base::requestSleep() { callHost(SE_REQ_SLEEP, 0, 0, nullptr, 0.0f); }

bool SEModule_base::acquireSharedBlock(const char* name, float** block, int32_t floatCount,
                                       float rateTag) {
    *block = nullptr;
    // The address of the caller's pointer travels in the index argument. Without a host the block
    // stays null and the answer is false, so false alone does not mean that a filled block exists.
    intptr_t answer = callHost(SE_REQ_SHARED_TABLE, reinterpret_cast<intptr_t>(block), floatCount,
                               const_cast<char*>(name), rateTag);
    // Only the low byte decides: 0x100 counts as false, 0x101 as true.
    return (answer & 0xFF) != 0;
}

intptr_t SEModule_base::callHost(int32_t request, intptr_t index, intptr_t value, void* pointer,
                                 float opt) {
    // Without a host every request answers 0: the clock reads 0 and pins count as unconnected.
    if (host_ == nullptr) return 0;
    return host_(&record_, request, index, value, pointer, opt);
}

void SEModule_base::setProcessEntry(SEProcessFn entry) {
    if (entry == nullptr || entry == record_.process) return;
    record_.process = entry;
    callHost(SE_REQ_PROCESS_CHANGED, 0, 0, nullptr, 0.0f);
}

void SEModule_base::processNothing(int32_t, int32_t) {}

intptr_t SEModule_base::recordDispatch(SEModuleRecord* record, int32_t opcode, int32_t index,
                                       intptr_t value, void* pointer, float opt) {
    // Lives on the stack, outside the module, so the host's words are restored even when this call
    // deletes the module.
    const FloatControlScope floatControl;
    return static_cast<SEModule_base*>(record->object)->dispatch(opcode, index, value, pointer, opt);
}

void SEModule_base::recordEvent(void* object, SEEvent* event) {
    const FloatControlScope floatControl;
    static_cast<SEModule_base*>(object)->deliverEvent(event);
}
