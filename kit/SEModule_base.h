// Base of every audio module: owns the host-facing record, the pins, the process-function
// slot and the requests to the host. The virtual operations keep the host interface's order.
#ifndef KIT_SEMODULE_BASE_H
#define KIT_SEMODULE_BASE_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "kit/SEPin.h"
#include "kit/se_abi.h"

class SEModule_base {
public:
    // A process function: a member routine of the module rendering (buffer offset, sample
    // count) of the current block. It is kept as the member pointer's bytes plus a typed
    // invoker, so the routine is always called through the module's own class.
    using Invoker = void (*)(SEModule_base* self, const unsigned char* function, int32_t, int32_t);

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
    void* reservedPointer() const { return reserved_; }

    // Records the routine that renders audio; tells the host only when it changes.
    template <class Derived>
    void setProcessFunction(void (Derived::*function)(int32_t, int32_t)) {
        static_assert(sizeof(function) <= kFunctionBytes);
        unsigned char bytes[kFunctionBytes] = {};
        std::memcpy(bytes, &function, sizeof function);
        setProcessFunctionBytes(&invoke<Derived>, bytes);
    }

    // The position in the current block's buffers that "current sample clock" means.
    int32_t currentBufferOffset() const { return bufferOffset_; }

    // The default process function: renders nothing.
    void processNothing(int32_t bufferOffset, int32_t sampleFrames);

private:
    static constexpr size_t kFunctionBytes = 2 * sizeof(void*) + 8;

    template <class Derived>
    static void invoke(SEModule_base* self, const unsigned char* bytes, int32_t offset, int32_t count) {
        void (Derived::*function)(int32_t, int32_t);
        std::memcpy(&function, bytes, sizeof function);
        (static_cast<Derived*>(self)->*function)(offset, count);
    }
    void setProcessFunctionBytes(Invoker invoker, const unsigned char* bytes);

    static intptr_t recordDispatch(SEModuleRecord*, int32_t, int32_t, intptr_t, void*, float);
    static void recordProcess(SEModuleRecord*, int32_t, int32_t);
    static void recordEvent(SEModuleRecord*, const SEEvent*);

    SEModuleRecord record_;
    SEHostCallback host_;
    void* reserved_;
    std::vector<SEPin> pins_;
    Invoker invoker_ = nullptr;  // null: the default, which renders nothing
    unsigned char function_[kFunctionBytes] = {};
    float sampleRate_ = 44100.0f;
    int32_t blockSize_ = 1024;
    int32_t bufferOffset_ = 0;
};

#endif
