// The audio processor of the version-3 interface (IMpPlugin2) around one module of the kit.
// The module is the same object the version-2 host drives: the processor plays that host for
// it. It hands the module its rate and block size at open, binds its pins to the host's
// buffers, turns the host's events into the input-status changes the module reacts to, and
// splits each process call at the events' times into calls of the module's current process
// routine, so that the routines run exactly as under the version-2 host. The module's output
// statuses, sleep requests and shared-block requests go to the host's IMpHost.
//
// What version 3 lacks, derived:
// - the sample clock: counted from 0 by the processor over its own calls (slept stretches are
//   not counted: nothing tells their length); times to and from the host are offsets from the
//   call's first sample;
// - "pin connected": every input is, as the host wires an unwired input to a constant of its
//   default;
// - sleep and resume as the version-2 host gives them: a module that asked to sleep at a
//   call's end is not called again until an event reaches it (the host calls only to bring
//   events); until then its outputs hold their last sample, and it is told it resumes before
//   the event is delivered.
//
// The module's routines read and write their buffers over whole blocks of the block size (a
// held output reads the block's last sample, a silence scan reads the whole block, an output
// the module leaves unwritten holds what it wrote before). A call of a whole block hands the
// module the host's buffers; a shorter call (the host renders a block in several calls, or a
// last short block) is a short block of the module's own, as the version-2 host renders one,
// on the processor's own buffers, with the inputs copied in and the outputs copied out, so
// that the module never reaches outside the `count` samples the host promises. Where calls
// change from one kind to the other, the outputs' contents go with them: into the host's
// buffers at a whole block, into the processor's from the last whole block's buffers when the
// host still hands out addresses inside them (the engine's buffers persist).
#ifndef KIT_SEM_PROCESSOR_H
#define KIT_SEM_PROCESSOR_H

#include <cstdint>
#include <memory>

#include "kit/SEModule_base.h"
#include "kit/sem/sem_abi.h"

namespace sem {

// What a library hands the kit: its module's id (the description's, ASCII) and how to make one.
struct ModuleMaker {
    const char* id;
    SEModule_base* (*create)(SEHostCallback hostCallback, void* reserved);
};

class Processor {
public:
    // A new processor with one reference and its module made, or null when either cannot be.
    static Processor* create(const ModuleMaker& maker);

    // Its IMpUnknown, which is also its IMpPlugin2.
    void* unknown() { return &plugin_; }

    // One face of the processor: an interface pointer, and the processor behind it.
    template <class Table>
    struct Face {
        Interface<Table> face;
        Processor* owner;
    };

private:
    Processor() = default;
    ~Processor();
    Processor(const Processor&) = delete;
    Processor& operator=(const Processor&) = delete;

    struct Pin {
        int32_t direction = 0;
        int32_t datatype = 0;
        void* member = nullptr;          // the module's bound member
        float* hostBuffer = nullptr;     // audio pins: the host's, from setBuffer
        float* ownBuffer = nullptr;      // audio pins: a block of the processor's own
        float* wholeBlockBuffer = nullptr;  // audio outputs: the host's at the last whole block
        float lastOutput = 0.0f;         // audio outputs: the last sample written
        int32_t openStatus = -1;         // outputs: a status reported before the first call
        bool reported = false;           // outputs: any state sent to the host yet
        bool isAudio() const { return datatype == SE_DT_FSAMPLE; }
        bool isOutput() const { return direction == SE_DIR_OUT; }
        // A parameter's buffer the module may fill itself: never the host's.
        bool ownsBuffer() const { return isAudio() && direction == SE_DIR_PARAMETER; }
    };

    template <class Table>
    static Processor* of(void* self) {
        return static_cast<Face<Table>*>(self)->owner;
    }

    // --- IMpPlugin2 ---
    static int32_t SEM_ENTRY queryInterface(void* self, const MpGuid* iid, void** ret);
    static int32_t SEM_ENTRY addRef(void* self);
    static int32_t SEM_ENTRY release(void* self);
    static int32_t SEM_ENTRY setHost(void* self, void* host);
    static int32_t SEM_ENTRY open(void* self);
    static int32_t SEM_ENTRY setBuffer(void* self, int32_t pin, float* buffer);
    static void SEM_ENTRY process(void* self, int32_t count, const MpEvent* events);
    static int32_t SEM_ENTRY receiveMessageFromGui(void* self, int32_t id, int32_t size, const void* data);
    // --- ours ---
    static int32_t SEM_ENTRY describeQueryInterface(void* self, const MpGuid* iid, void** ret);
    static int32_t SEM_ENTRY describeAddRef(void* self);
    static int32_t SEM_ENTRY describeRelease(void* self);
    static int32_t SEM_ENTRY describe(void* self, int32_t opcode, int32_t index, void* record);
    // --- the module's requests, as the version-2 host receives them ---
    static intptr_t SE_CDECL hostCallback(SEModuleRecord* record, int32_t request, intptr_t index,
                                          intptr_t value, void* pointer, float opt);

    int32_t openModule();
    void render(int32_t count, const MpEvent* events);
    void copyParameters(int32_t count);
    void renderStretch(int32_t from, int32_t to);
    void apply(const MpEvent& event);
    void deliverStatus(int32_t pin, int32_t status);
    void reportOutput(int32_t pin, int32_t status, int64_t clock);
    void sendOutput(int32_t pin, int32_t status, int32_t time);
    intptr_t sharedBlock(float** block, intptr_t floatCount, const char* name, float rateTag);
    intptr_t answer(int32_t request, intptr_t index, intptr_t value, void* pointer, float opt);

    static const PluginTable kPluginTable;
    static const DescribeTable kDescribeTable;

    Face<PluginTable> plugin_{{&kPluginTable}, this};
    Face<DescribeTable> describe_{{&kDescribeTable}, this};
    int32_t references_ = 1;
    SEModule_base* module_ = nullptr;
    SEModuleRecord* record_ = nullptr;
    Interface<HostTable>* host_ = nullptr;

    std::unique_ptr<Pin[]> pins_;
    int32_t pinCount_ = 0;
    std::unique_ptr<float[]> ownBuffers_;
    int32_t blockSize_ = 0;
    int32_t missingBuffers_ = 0;  // audio pins without a host buffer: no rendering until 0
    bool opened_ = false;
    bool firstCall_ = true;
    bool inProcess_ = false;
    bool sleepAsked_ = false;      // in the current call, after its last event
    bool sleptBefore_ = false;     // asked at the previous call's end (or slept through it)
    bool asleep_ = false;          // in this call, until an event reaches the module
    bool lastCallWhole_ = false;   // the previous call rendered into the host's buffers
    bool steady_ = false;          // ... and they are still the host's buffers now
    std::unique_ptr<int32_t[]> copiedInputs_;  // the parameters' pins, copied at every call
    int32_t copiedCount_ = 0;
    int64_t clock_ = 0;            // the module's sample clock (request 3)
    int64_t callStart_ = 0;        // the clock at the current call's first sample (request 8)
};

}  // namespace sem

#endif
