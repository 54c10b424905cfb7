// Base of every audio module: owns the host-facing record, the pins, the current process
// routine and the requests to the host. The virtual operations keep the host interface's order.
#ifndef KIT_SEMODULE_BASE_H
#define KIT_SEMODULE_BASE_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "kit/SEPin.h"
#include "kit/se_abi.h"

class SEModule_base {
public:
    SEModule_base(SEHostCallback hostCallback, void* reserved);
    virtual ~SEModule_base() = default;
    SEModule_base(const SEModule_base&) = delete;
    SEModule_base& operator=(const SEModule_base&) = delete;

    // --- module operations, in the host interface's order ---
    virtual void destroy();
    virtual void onInputStatusChange(SEPin* pin);
    virtual void deliverEvent(const SEEvent* event);
    virtual intptr_t dispatch(int32_t opcode, int32_t index, intptr_t value, void* pointer, float opt);
    virtual void open();
    virtual void close();
    virtual void idle();
    virtual void setSampleRate(float rate);
    virtual void setBlockSize(int32_t size);
    virtual float getSampleRate();
    virtual int32_t getBlockSize();
    virtual bool getPinProperties(int32_t index, SEPinProperties* properties);
    virtual int32_t reservedA();
    virtual int32_t reservedB();
    virtual void onResume();
    virtual void onResumeFollowUp(int32_t index);
    virtual void onEvent(const SEEvent* event);
    virtual intptr_t onOpcode12(int32_t index, intptr_t value, void* pointer, float opt);

    // --- kit services ---
    SEModuleRecord* record() { return &record_; }
    int32_t SampleClock();
    SEPin* getPin(int32_t index);
    int32_t pinCount() const { return static_cast<int32_t>(pins_.size()); }
    bool isPinConnected(int32_t index);
    void transmitStatus(int32_t pinIndex, int32_t sampleClock, int32_t status);
    void requestSleep();
    // Asks the host for a named shared block of `floatCount` floats; writes its address (or
    // null) into *block and returns whether it is new (then the caller fills it).
    bool acquireSharedBlock(const char* name, float** block, int32_t floatCount, float rateTag);
    intptr_t callHost(int32_t request, intptr_t index, intptr_t value, void* pointer, float opt);
    void* reservedPointer() const { return record_.reserved; }

    // The position in the current block's buffers that the current sample clock names: the
    // clock less the block's start (asked about `pinIndex`), held inside the block so that a
    // pin's value is never read outside its buffer.
    int32_t currentBufferOffset(int32_t pinIndex = 0);

    // --- process routines ---
    // The host calls the current routine straight through the record: each member routine
    // (buffer offset, sample count) gets an entry of its own, so that the call lands in the
    // routine with no dispatch of the kit's in between.
    template <auto Routine>
    static void SE_ENTRY processEntry(void* object, int32_t bufferOffset, int32_t sampleFrames) {
        using Class = typename RoutineClass<decltype(Routine)>::type;
        (static_cast<Class*>(static_cast<SEModule_base*>(object))->*Routine)(bufferOffset, sampleFrames);
    }
    // The entry of `routine`, chosen at run time among the constant `Routines` (a render loop
    // that a sync wrapper may also call through a member pointer); null if it is none of them.
    template <auto First, auto... Rest>
    static SEProcessFn entryAmong(decltype(First) routine) {
        SEProcessFn entry = routine == First ? &processEntry<First> : nullptr;
        ((entry == nullptr && routine == Rest ? (entry = &processEntry<Rest>) : entry), ...);
        return entry;
    }

    // Installs the routine that renders audio; tells the host (request 22) only when it
    // changes, after the record holds it.
    template <auto Routine>
    void setProcessFunction() {
        setProcessEntry(&processEntry<Routine>);
    }
    // An entry from processEntry or entryAmong; null changes nothing.
    void setProcessEntry(SEProcessFn entry);

    // The default process routine: renders nothing.
    void processNothing(int32_t bufferOffset, int32_t sampleFrames);

private:
    template <class T>
    struct RoutineClass;
    template <class C>
    struct RoutineClass<void (C::*)(int32_t, int32_t)> {
        using type = C;
    };

    static intptr_t SE_ENTRY recordDispatch(SEModuleRecord*, int32_t, int32_t, intptr_t, void*, float);
    static void SE_ENTRY recordEvent(void* object, SEEvent* event);

    SEModuleRecord record_;
    SEHostCallback host_;
    SEDebugAnswer debugAnswer_{};
    std::vector<SEPin> pins_;
    float sampleRate_ = 44100.0f;
    int32_t blockSize_ = 1024;
};

#endif
