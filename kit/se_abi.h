// The host-facing interface of a module library, as SynthEdit's version-2 module interface
// lays it out for 32-bit x86 Windows: plain C records of 4-byte fields, every routine the host
// calls (and the host callback) __cdecl. The 64-bit Linux libraries keep the same field order
// with pointer-sized pointers; only our own programs read them. The layout is checked field by
// field below for the 32-bit build.
#ifndef KIT_SE_ABI_H
#define KIT_SE_ABI_H

#include <stddef.h>
#include <stdint.h>

#if defined(__i386__)
#define SE_CDECL __attribute__((cdecl))
// A module's own routines that the host calls: __cdecl, and free of any assumption on the
// stack's alignment (a host built with another compiler keeps it to 4 bytes only), so that the
// compiler's own 16-byte stack slots stay safe.
#define SE_ENTRY __attribute__((cdecl, force_align_arg_pointer))
#else
#define SE_CDECL
#define SE_ENTRY
#endif

#ifdef __cplusplus
extern "C" {
#endif

struct SEModuleRecord;
struct SEGuiRecord;
struct SEEvent;
struct SEPinProperties;

// Host requests (module -> host), all through one callback.
enum SEHostRequest {
    SE_REQ_OUTPUT_STATUS = 0,   // index: pin; value: status; pointer: sample clock
    SE_REQ_PIN_CONNECTED = 1,   // index: pin -> nonzero if wired
    SE_REQ_SAMPLE_CLOCK = 3,    // -> the sample clock of the current position
    SE_REQ_BLOCK_START = 8,     // index: the pin asked about -> the clock at the block's start
    SE_REQ_SLEEP = 10,          // the module's output is static: stop calling it
    SE_REQ_PIN_COUNT = 14,      // -> the total number of pins (the kit sizes its pins with it)
    SE_REQ_SHARED_TABLE = 20,   // index: float** to receive the block; value: size in floats;
                                // pointer: zero-terminated name; opt: sample-rate tag (-1: none)
                                // -> low byte nonzero when the block is new (the caller fills it)
    SE_REQ_PROCESS_CHANGED = 22 // the process routine changed: the host reads it again
};

// Dispatch opcodes (host -> module).
enum SEOpcode {
    SE_OP_OPEN = 0,
    SE_OP_CLOSE_DESTROY = 1,    // -> 1; the object is gone afterwards
    SE_OP_SET_SAMPLE_RATE = 2,  // opt: rate
    SE_OP_SET_BLOCK_SIZE = 3,   // value: samples
    SE_OP_PIN_PROPERTIES = 6,   // index: pin; pointer: SEPinProperties* -> 1 while the index names a pin
    SE_OP_ADD_EVENT = 7,        // unused
    SE_OP_RESUME = 8,           // then the follow-up with index, if index > 0
    SE_OP_GUI_MESSAGE = 12,     // value: message id; index: size; pointer: data
    SE_OP_DEBUG_QUERY = 13      // -> the address of SEDebugAnswer
};

// GUI opcodes 0 to 12; 1 destroys the object and answers 1.
enum SEGuiOpcode { SE_GUI_OP_CLOSE_DESTROY = 1 };

enum SEPinStatus { SE_STATUS_STATIC = 0, SE_STATUS_ONE_OFF = 1, SE_STATUS_STREAMING = 2 };

enum SEDirection { SE_DIR_IN = 0, SE_DIR_OUT = 1, SE_DIR_PARAMETER = 3 };
enum SEDataType { SE_DT_LIST = 0, SE_DT_FSAMPLE = 5, SE_DT_LINK = 8 };

// Links (SE_DT_LINK, the host's integer pins): a pin bound to a pointer-sized member (intptr_t;
// 32 bits on the host's own platform) carrying an address from one module to another, such as
// a table directory. A link output's module writes the value into the pin's member and
// transmits a status on the pin (SE_REQ_OUTPUT_STATUS, from open as well). The host then copies
// the member's value into the member of every link input wired to it and delivers that input's
// status change at the same clock, before the receiver's next process call; a later
// transmission is delivered the same way, and when the source goes away the input receives 0
// the same way. A link input is connected (SE_REQ_PIN_CONNECTED) from before its module's open;
// a module reads its current value at every use and never through 0.
enum { SE_PIN_FLAG_512 = 512 };

typedef intptr_t(SE_CDECL* SEHostCallback)(struct SEModuleRecord* module, int32_t request,
                                           intptr_t index, intptr_t value, void* pointer, float opt);
typedef intptr_t(SE_CDECL* SEDispatchFn)(struct SEModuleRecord*, int32_t opcode, int32_t index,
                                         intptr_t value, void* pointer, float opt);
typedef intptr_t(SE_CDECL* SEGuiDispatchFn)(struct SEGuiRecord*, int32_t opcode, int32_t index,
                                            intptr_t value, void* pointer, float opt);
// The two per-instance routines: the object travels as an ordinary first argument.
typedef void(SE_CDECL* SEProcessFn)(void* object, int32_t bufferOffset, int32_t sampleFrames);
typedef void(SE_CDECL* SEEventFn)(void* object, struct SEEvent* event);

enum SEEventType { SE_EVENT_PIN_STATUS = 0 };

// An event, handed to the event handler when the sample clock equals its time stamp.
struct SEEvent {
    int32_t timeStamp;     // the sample clock at which it applies
    int32_t eventType;     // SE_EVENT_PIN_STATUS: a pin's status changed
    int32_t intParam1;     // the new status
    int32_t intParam2;
    void* ptrParam;        // the pin's index
    struct SEEvent* next;  // the host's; modules ignore it
};

#define SE_AUDIO_MAGIC 0x5345504C  /* "SEPL" read as a big-endian word */
#define SE_GUI_MAGIC 0x5345504D
#define SE_RECORD_VERSION 1

// The audio record (makeModule type 1).
struct SEModuleRecord {
    int32_t magic;         // SE_AUDIO_MAGIC
    int32_t version;       // SE_RECORD_VERSION
    void* reserved;        // the host's: the pointer given to makeModule, echoed
    void* object;          // passed back as the first argument of process and event
    intptr_t user;         // 0
    SEDispatchFn dispatch;
    SEProcessFn process;   // the current process routine; read again at SE_REQ_PROCESS_CHANGED
    SEEventFn event;
    int32_t zero[4];
};

// The GUI record (makeModule type 2): another field order than the audio record's.
struct SEGuiRecord {
    int32_t magic;         // SE_GUI_MAGIC
    int32_t version;       // SE_RECORD_VERSION
    SEGuiDispatchFn dispatch;
    void* reserved;        // the pointer given to makeModule, echoed
    void* object;
    intptr_t user;         // 0
    int32_t zero[4];
};

// The answer to SE_OP_DEBUG_QUERY: {1, the size of the process-routine pointer, where it is
// kept, the compiler's C++ ABI version or 0}. Pointer-sized entries: four 32-bit integers on
// the host's platform, and an address that fits on ours.
struct SEDebugAnswer {
    intptr_t one;
    intptr_t processPointerSize;
    intptr_t processPointerAddress;
    intptr_t abiVersion;
};

// Filled by a module's pin declaration; cleared to zero by the caller before each call.
struct SEPinProperties {
    void* variableAddress; // the bound member: float* (audio), int16_t (list), intptr_t (link)
    int32_t direction;
    int32_t datatype;
    const char* name;
    const char* defaultValue;
    const char* listOrRange;
    int32_t flags;
    int32_t spare;
};

// What getModuleProperties fills: the three texts and the interface version; the two flags
// words stay as the host gave them.
struct SEModuleProperties {
    const char* name;          // the first identity string
    const char* id;            // the second identity string
    const char* about;
    int32_t moduleFlags;
    int32_t guiFlags;
    int32_t interfaceVersion;  // 2240, or 2230
};

typedef void*(SE_CDECL* SEMakeModuleFn)(int32_t index, int32_t type, SEHostCallback callback,
                                        void* reserved);
typedef int32_t(SE_CDECL* SEGetModulePropertiesFn)(int32_t index, struct SEModuleProperties* properties);

#if INTPTR_MAX == INT32_MAX
#ifdef __cplusplus
#define SE_ABI_ASSERT static_assert
#else
#define SE_ABI_ASSERT _Static_assert
#endif
SE_ABI_ASSERT(sizeof(struct SEModuleRecord) == 48, "audio record");
SE_ABI_ASSERT(offsetof(struct SEModuleRecord, magic) == 0, "audio record");
SE_ABI_ASSERT(offsetof(struct SEModuleRecord, version) == 4, "audio record");
SE_ABI_ASSERT(offsetof(struct SEModuleRecord, reserved) == 8, "audio record");
SE_ABI_ASSERT(offsetof(struct SEModuleRecord, object) == 12, "audio record");
SE_ABI_ASSERT(offsetof(struct SEModuleRecord, user) == 16, "audio record");
SE_ABI_ASSERT(offsetof(struct SEModuleRecord, dispatch) == 20, "audio record");
SE_ABI_ASSERT(offsetof(struct SEModuleRecord, process) == 24, "audio record");
SE_ABI_ASSERT(offsetof(struct SEModuleRecord, event) == 28, "audio record");
SE_ABI_ASSERT(offsetof(struct SEModuleRecord, zero) == 32, "audio record");
SE_ABI_ASSERT(sizeof(struct SEGuiRecord) == 40, "GUI record");
SE_ABI_ASSERT(offsetof(struct SEGuiRecord, magic) == 0, "GUI record");
SE_ABI_ASSERT(offsetof(struct SEGuiRecord, version) == 4, "GUI record");
SE_ABI_ASSERT(offsetof(struct SEGuiRecord, dispatch) == 8, "GUI record");
SE_ABI_ASSERT(offsetof(struct SEGuiRecord, reserved) == 12, "GUI record");
SE_ABI_ASSERT(offsetof(struct SEGuiRecord, object) == 16, "GUI record");
SE_ABI_ASSERT(offsetof(struct SEGuiRecord, user) == 20, "GUI record");
SE_ABI_ASSERT(offsetof(struct SEGuiRecord, zero) == 24, "GUI record");
SE_ABI_ASSERT(sizeof(struct SEPinProperties) == 32, "pin properties");
SE_ABI_ASSERT(offsetof(struct SEPinProperties, variableAddress) == 0, "pin properties");
SE_ABI_ASSERT(offsetof(struct SEPinProperties, direction) == 4, "pin properties");
SE_ABI_ASSERT(offsetof(struct SEPinProperties, datatype) == 8, "pin properties");
SE_ABI_ASSERT(offsetof(struct SEPinProperties, name) == 12, "pin properties");
SE_ABI_ASSERT(offsetof(struct SEPinProperties, defaultValue) == 16, "pin properties");
SE_ABI_ASSERT(offsetof(struct SEPinProperties, listOrRange) == 20, "pin properties");
SE_ABI_ASSERT(offsetof(struct SEPinProperties, flags) == 24, "pin properties");
SE_ABI_ASSERT(offsetof(struct SEPinProperties, spare) == 28, "pin properties");
SE_ABI_ASSERT(sizeof(struct SEModuleProperties) == 24, "module properties");
SE_ABI_ASSERT(offsetof(struct SEModuleProperties, name) == 0, "module properties");
SE_ABI_ASSERT(offsetof(struct SEModuleProperties, id) == 4, "module properties");
SE_ABI_ASSERT(offsetof(struct SEModuleProperties, about) == 8, "module properties");
SE_ABI_ASSERT(offsetof(struct SEModuleProperties, moduleFlags) == 12, "module properties");
SE_ABI_ASSERT(offsetof(struct SEModuleProperties, guiFlags) == 16, "module properties");
SE_ABI_ASSERT(offsetof(struct SEModuleProperties, interfaceVersion) == 20, "module properties");
SE_ABI_ASSERT(sizeof(struct SEEvent) == 24, "event");
SE_ABI_ASSERT(offsetof(struct SEEvent, timeStamp) == 0, "event");
SE_ABI_ASSERT(offsetof(struct SEEvent, eventType) == 4, "event");
SE_ABI_ASSERT(offsetof(struct SEEvent, intParam1) == 8, "event");
SE_ABI_ASSERT(offsetof(struct SEEvent, intParam2) == 12, "event");
SE_ABI_ASSERT(offsetof(struct SEEvent, ptrParam) == 16, "event");
SE_ABI_ASSERT(offsetof(struct SEEvent, next) == 20, "event");
SE_ABI_ASSERT(sizeof(struct SEDebugAnswer) == 16, "debug answer");
#undef SE_ABI_ASSERT
#endif

#ifdef __cplusplus
}
#endif

#endif
