// SynthEdit's version-3 module interface ("SEM"), as the host lays it out: interface pointers
// whose first field is the address of a table of code addresses, each interface beginning
// with the three IMpUnknown slots; identifiers of 16 bytes; the event record `process`
// receives. The tables are spelt out as structures of function pointers rather than C++
// virtual functions, so that their layout and every slot's calling convention are the ones
// written here on every compiler. Both sides use these declarations: the kit's factory and
// processor, and our own hosts.
//
// Strings are UTF-16 (wchar_t on Windows): char16_t here, so that the Linux libraries, whose
// wchar_t is 32 bits, keep the same layout. On 64-bit Windows every slot uses the one x64
// convention; on 32-bit Windows they are __stdcall with the interface pointer as the first
// stack argument. The Linux libraries use the platform's own convention.
#ifndef KIT_SEM_SEM_ABI_H
#define KIT_SEM_SEM_ABI_H

#include <cstddef>
#include <cstdint>

#if defined(__i386__)
#define MP_STDCALL __attribute__((stdcall))
// Our own code the host calls: __stdcall and free of any assumption on the stack's alignment
// (the 32-bit host promises 4 bytes only).
#define SEM_ENTRY __attribute__((stdcall, force_align_arg_pointer))
#else
#define MP_STDCALL
#define SEM_ENTRY
#endif

namespace sem {

struct MpGuid {
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];
};

constexpr bool operator==(const MpGuid& a, const MpGuid& b) {
    if (a.data1 != b.data1 || a.data2 != b.data2 || a.data3 != b.data3) return false;
    for (int i = 0; i < 8; ++i)
        if (a.data4[i] != b.data4[i]) return false;
    return true;
}

inline constexpr MpGuid kIidUnknown{0x00000000, 0x0000, 0xC000, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr MpGuid kIidFactory{0x9A7904B7, 0x7F7F, 0x4D61, {0xB5, 0x58, 0xC1, 0xA6, 0x69, 0x5B, 0xB6, 0x38}};
inline constexpr MpGuid kIidFactory2{0x91C3D2EE, 0xC701, 0x4F35, {0x91, 0xA6, 0x09, 0x4D, 0xC7, 0xE0, 0x59, 0x76}};
inline constexpr MpGuid kIidPlugin2{0x1E07E3E8, 0x8118, 0x457F, {0xA6, 0x3C, 0xD4, 0xF2, 0x82, 0xA0, 0xF5, 0x19}};
inline constexpr MpGuid kIidHost{0x4F1B532F, 0x3C46, 0x4927, {0xA4, 0x98, 0x61, 0x48, 0x67, 0x42, 0x5B, 0xE7}};
inline constexpr MpGuid kIidGmpiHost{0x87CCD426, 0x71D7, 0x414E, {0xA9, 0xA6, 0x5A, 0xDC, 0xA8, 0x1C, 0x74, 0x20}};
inline constexpr MpGuid kIidEmbeddedFileSupport{0xB486F4DE, 0x9010, 0x4AA0, {0x9D, 0x0C, 0xDC, 0xD9, 0xF8, 0x87, 0x92, 0x57}};
inline constexpr MpGuid kIidPinIterator{0x647969F3, 0x7C78, 0x49B9, {0xB7, 0x3F, 0x21, 0x43, 0x1F, 0xAD, 0x75, 0x1A}};
// Ours: the question our own hosts ask a processor for what the description leaves out (the
// module's declared traits). The real host never asks for it.
inline constexpr MpGuid kIidZrDescribe{0x5A52D35C, 0x0003, 0x4A21, {0x9E, 0x3B, 0x5A, 0x52, 0x4D, 0x4F, 0x44, 0x33}};

enum Result : int32_t {
    kHandled = 1,
    kOk = 0,
    kFail = -1,
    kNoSupport = -2,
    kCancel = -3,
};

enum SubType : int32_t { kSubTypeAudio = 0, kSubTypeGui = 1, kSubTypeGui2 = 2, kSubTypeController = 4 };

enum EventType : int32_t {
    kEventPinSet = 100,
    kEventStreamingStart = 101,
    kEventStreamingStop = 102,
    kEventMidi = 103,
    kEventGraphStart = 104,
};

// The pin data types as the host numbers them (pin iterator).
enum PinDatatype : int32_t {
    kDtEnum = 0, kDtString = 1, kDtMidi = 2, kDtDouble = 3, kDtBool = 4, kDtAudio = 5, kDtFloat = 6,
    kDtInt32 = 8, kDtInt64 = 9, kDtBlob = 10, kDtStringUtf8 = 12, kDtObject = 13,
};

// One event of the list `process` receives; the list and its data are the host's, valid
// during the call only.
struct MpEvent {
    int32_t timeDelta;   // relative to the call's first sample: 0 <= timeDelta < count
    int32_t eventType;   // EventType
    int32_t parm1;       // the pin
    int32_t parm2;       // the value's size in bytes
    int32_t parm3;       // a value of up to 8 bytes: its first 4 ...
    int32_t parm4;       // ... and the next 4
    char* extraData;     // null, or the value's address
    MpEvent* next;
};

// --- the tables ---
// Slot 0..2 of every interface.
struct UnknownTable {
    int32_t(MP_STDCALL* queryInterface)(void* self, const MpGuid* iid, void** ret);
    int32_t(MP_STDCALL* addRef)(void* self);
    int32_t(MP_STDCALL* release)(void* self);
};

struct FactoryTable {  // IMpFactory (slots 3, 4) and IMpFactory2 (slot 5)
    UnknownTable unknown;
    int32_t(MP_STDCALL* createInstance)(void* self, const char16_t* id, int32_t subType, void* host, void** ret);
    int32_t(MP_STDCALL* getSdkInformation)(void* self, int32_t* sdkVersion, int32_t maxChars, char16_t* compilerText);
    int32_t(MP_STDCALL* createInstance2)(void* self, const char16_t* id, int32_t subType, void** ret);
};

struct PluginTable {  // IMpPlugin2, the audio processor
    UnknownTable unknown;
    int32_t(MP_STDCALL* setHost)(void* self, void* host);
    int32_t(MP_STDCALL* open)(void* self);
    int32_t(MP_STDCALL* setBuffer)(void* self, int32_t pin, float* buffer);
    void(MP_STDCALL* process)(void* self, int32_t count, const MpEvent* events);
    int32_t(MP_STDCALL* receiveMessageFromGui)(void* self, int32_t id, int32_t size, const void* data);
};

struct HostTable {  // IMpHost, the host's per-instance services
    UnknownTable unknown;
    int32_t(MP_STDCALL* setPin)(void* self, int32_t time, int32_t pin, int32_t size, const void* data);
    int32_t(MP_STDCALL* setPinStreaming)(void* self, int32_t time, int32_t pin, int32_t isStreaming);
    int32_t(MP_STDCALL* sleep)(void* self);
    int32_t(MP_STDCALL* sendMessageToGui)(void* self, int32_t id, int32_t size, const void* data);
    int32_t(MP_STDCALL* getBlockSize)(void* self, int32_t* ret);
    int32_t(MP_STDCALL* getSampleRate)(void* self, float* ret);
    int32_t(MP_STDCALL* getHandle)(void* self, int32_t* ret);
    int32_t(MP_STDCALL* getHostId)(void* self, int32_t maxChars, char16_t* ret);
    int32_t(MP_STDCALL* getHostVersion)(void* self, int32_t* ret);
    int32_t(MP_STDCALL* getRegisteredName)(void* self, int32_t maxChars, char16_t* ret);
    int32_t(MP_STDCALL* createPinIterator)(void* self, void** ret);
    int32_t(MP_STDCALL* isCloned)(void* self, int32_t* ret);
    int32_t(MP_STDCALL* createCloneIterator)(void* self, void** ret);
    int32_t(MP_STDCALL* allocateSharedMemory)(void* self, const char16_t* name, void** ret, float sampleRate,
                                              int32_t sizeBytes, int32_t* needInitialise);
    int32_t(MP_STDCALL* resolveFilename)(void* self, const char16_t* shortName, int32_t maxChars, char16_t* ret);
    int32_t(MP_STDCALL* openProtectedFile)(void* self, const char16_t* shortName, void** ret);
};

struct GmpiHostTable {  // IGmpiHost, the host object's second face
    UnknownTable unknown;
    int32_t(MP_STDCALL* setPin)(void* self, int32_t time, int32_t pin, int32_t size, const void* data);
    int32_t(MP_STDCALL* setPinStreaming)(void* self, int32_t time, int32_t pin, bool isStreaming);
    int32_t(MP_STDCALL* setLatency)(void* self, int32_t samples);
    int32_t(MP_STDCALL* sleep)(void* self);
    int32_t(MP_STDCALL* getBlockSize)(void* self);
    float(MP_STDCALL* getSampleRate)(void* self);
    int32_t(MP_STDCALL* getHandle)(void* self);
};

// Ours (kIidZrDescribe): one of the module's own questions beyond the host's (opcodes from
// 0x100 on), answered as its dispatcher answers it; 0 for any other opcode.
struct DescribeTable {
    UnknownTable unknown;
    int32_t(MP_STDCALL* describe)(void* self, int32_t opcode, int32_t index, void* record);
};
inline constexpr int32_t kFirstDescribeOpcode = 0x100;

// An interface pointer: an object whose first field is its table.
template <class Table>
struct Interface {
    const Table* table;
};

using GetFactoryFn = int32_t(MP_STDCALL*)(void** returnFactory);

static_assert(offsetof(MpEvent, extraData) == 24, "event record");
static_assert(sizeof(MpGuid) == 16, "identifier");
static_assert(offsetof(PluginTable, process) == 6 * sizeof(void*), "IMpPlugin2 slot 6");
static_assert(offsetof(HostTable, allocateSharedMemory) == 16 * sizeof(void*), "IMpHost slot 16");
static_assert(offsetof(FactoryTable, createInstance2) == 5 * sizeof(void*), "IMpFactory2 slot 5");
#if INTPTR_MAX == INT32_MAX
static_assert(sizeof(MpEvent) == 32, "event record, 32-bit");
#else
static_assert(sizeof(MpEvent) == 40 && offsetof(MpEvent, next) == 32, "event record, 64-bit");
#endif

}  // namespace sem

#endif
