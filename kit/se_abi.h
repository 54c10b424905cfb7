// The host-facing interface of a module library: plain C layout, fixed-width integers and
// function pointers only, so that one definition serves the 32-bit Windows DLLs and the
// 64-bit Linux libraries. Pointer-sized fields are intptr_t (4 bytes on i686, 8 on x86_64).
#ifndef KIT_SE_ABI_H
#define KIT_SE_ABI_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

struct SEModuleRecord;
struct SEEvent;
struct SEPinProperties;

// Host requests (module -> host), all through one callback.
enum SEHostRequest {
    SE_REQ_OUTPUT_STATUS = 0,   // index: pin; value: status; pointer: sample clock
    SE_REQ_PIN_CONNECTED = 1,   // index: pin -> nonzero if wired
    SE_REQ_SAMPLE_CLOCK = 3,    // -> the sample clock of the current position
    SE_REQ_SLEEP = 10,          // the module's output is static: stop calling it
    SE_REQ_SHARED_TABLE = 20,   // index: float** to receive the block; value: size in floats;
                                // pointer: zero-terminated name; opt: sample-rate tag (-1: none)
                                // -> low byte nonzero when the block is new (the caller fills it)
    SE_REQ_PROCESS_CHANGED = 22 // the module's process function changed
};

// Dispatch opcodes (host -> module).
enum SEOpcode {
    SE_OP_OPEN = 0,
    SE_OP_CLOSE_DESTROY = 1,
    SE_OP_SET_SAMPLE_RATE = 2,  // opt: rate
    SE_OP_SET_BLOCK_SIZE = 3,   // value: samples
    SE_OP_PIN_PROPERTIES = 6,   // index: pin; pointer: SEPinProperties* -> 1 while the index names a pin
    SE_OP_RESUME = 8,           // then the follow-up with index, if index > 0
    SE_OP_12 = 12
};

enum SEPinStatus { SE_STATUS_STATIC = 0, SE_STATUS_ONE_OFF = 1, SE_STATUS_STREAMING = 2 };

enum SEDirection { SE_DIR_IN = 0, SE_DIR_OUT = 1, SE_DIR_PARAMETER = 3 };
enum SEDataType { SE_DT_LIST = 0, SE_DT_FSAMPLE = 5, SE_DT_LINK = 8 };

// Links (SE_DT_LINK): a pin bound to a pointer-sized member (intptr_t) carrying an address
// from one module to another, such as a table directory. A link output's module writes the
// value into the pin's member and transmits a status on the pin (SE_REQ_OUTPUT_STATUS, from
// open as well). The host then copies the member's value into the member of every link input
// wired to it and delivers that input's status change (an event of kind 0) at the same clock,
// before the receiver's next process call; a later transmission is delivered the same way,
// and when the source goes away the input receives 0 the same way. A link input is connected
// (SE_REQ_PIN_CONNECTED) from before its module's open; a module reads its current value at
// every use and never through 0.
enum { SE_PIN_FLAG_512 = 512 };

typedef intptr_t (*SEHostCallback)(struct SEModuleRecord* module, int32_t request, intptr_t index,
                                   intptr_t value, void* pointer, float opt);

// Event kinds: 0 input status change (index: pin, value: new status); 2 goes to the module's
// event operation. bufferOffset is the event's position in the current block's buffers, so
// that a pin value read while handling it is the buffer's sample at the event's clock.
struct SEEvent {
    int32_t timeStamp;     // sample clock (low 32 bits of the host's clock)
    int32_t kind;
    int32_t index;
    int32_t value;
    int32_t bufferOffset;
    int32_t reserved;
    void* pointer;
};

struct SEModuleRecord {
    int32_t magic;         // SE_RECORD_MAGIC
    int32_t version;
    intptr_t (*dispatch)(struct SEModuleRecord*, int32_t opcode, int32_t index, intptr_t value,
                         void* pointer, float opt);
    // Calls the module's current process function for one stretch between events.
    void (*process)(struct SEModuleRecord*, int32_t bufferOffset, int32_t sampleFrames);
    void (*event)(struct SEModuleRecord*, const struct SEEvent*);
    intptr_t hostData;     // the host's own value, untouched by the module
    void* object;          // the module's own back-reference
};

#define SE_RECORD_MAGIC 0x5A525345   /* "ZRSE" */
#define SE_RECORD_VERSION 1

// Filled by a module's pin declaration; cleared to zero before each call.
struct SEPinProperties {
    void* variableAddress; // the bound member: float* (audio), int16_t (list), intptr_t (link)
    int32_t direction;
    int32_t datatype;
    const char* name;
    const char* defaultValue;
    const char* listOrRange;
    int32_t flags;
    int32_t reserved;
};

// What getModuleProperties fills. In a 32-bit build its fields sit at offsets 0, 4, 8 and 20.
struct SEModuleProperties {
    const char* id1;
    const char* id2;
    const char* about;
    intptr_t reserved12;
    intptr_t reserved16;
    int32_t flags;
};

typedef void* (*SEMakeModuleFn)(int32_t index, int32_t type, SEHostCallback callback, void* reserved);
typedef int32_t (*SEGetModulePropertiesFn)(int32_t index, struct SEModuleProperties* properties);

#ifdef __cplusplus
}
#endif

#endif
