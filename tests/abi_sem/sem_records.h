/* The identifiers, codes, records and method tables of the host's version-3 interface as the
 * 64-bit Windows host sees them: written from the interface's own description, independently
 * of the kit, so that a module is checked against the interface rather than against itself.
 * Slot numbers index a method table of 8-byte code addresses. */
#ifndef SEM_RECORDS_H
#define SEM_RECORDS_H

#include <stddef.h>
#include <stdint.h>

#if !defined(_WIN32) || UINTPTR_MAX != UINT64_MAX
#error "the version-3 loader test is a 64-bit Windows program"
#endif

/* Code addresses are kept as plain addresses: the loader calls a module's code only through
 * its thunk (sem_call.h). */
typedef void* CodeAddress;

/* 16 bytes; equal when all 16 are. */
typedef struct {
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];
} MpGuid;
_Static_assert(sizeof(MpGuid) == 16, "");

#define SEM_GUID(a, b, c, d0, d1, d2, d3, d4, d5, d6, d7) {a, b, c, {d0, d1, d2, d3, d4, d5, d6, d7}}
static const MpGuid IID_UNKNOWN = SEM_GUID(0x00000000, 0x0000, 0xC000, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
static const MpGuid IID_FACTORY = SEM_GUID(0x9A7904B7, 0x7F7F, 0x4D61, 0xB5, 0x58, 0xC1, 0xA6, 0x69, 0x5B, 0xB6, 0x38);
static const MpGuid IID_FACTORY2 = SEM_GUID(0x91C3D2EE, 0xC701, 0x4F35, 0x91, 0xA6, 0x09, 0x4D, 0xC7, 0xE0, 0x59, 0x76);
static const MpGuid IID_PLUGIN2 = SEM_GUID(0x1E07E3E8, 0x8118, 0x457F, 0xA6, 0x3C, 0xD4, 0xF2, 0x82, 0xA0, 0xF5, 0x19);
static const MpGuid IID_HOST = SEM_GUID(0x4F1B532F, 0x3C46, 0x4927, 0xA4, 0x98, 0x61, 0x48, 0x67, 0x42, 0x5B, 0xE7);
static const MpGuid IID_GMPI_HOST = SEM_GUID(0x87CCD426, 0x71D7, 0x414E, 0xA9, 0xA6, 0x5A, 0xDC, 0xA8, 0x1C, 0x74, 0x20);
static const MpGuid IID_USER_INTERFACE2 = SEM_GUID(0x9CD06775, 0xF5C2, 0x4321, 0x81, 0x2D, 0x09, 0x58, 0x15, 0x32, 0x94, 0xB8);
static const MpGuid IID_CONTROLLER = SEM_GUID(0x2FE42141, 0x0F86, 0x4582, 0xAC, 0x4F, 0x04, 0x38, 0x6B, 0xD7, 0x92, 0xDE);
/* An identifier no interface has. */
static const MpGuid IID_NONE = SEM_GUID(0x12345678, 0x9ABC, 0xDEF0, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88);

enum { MP_HANDLED = 1, MP_OK = 0, MP_FAIL = -1, MP_NOSUPPORT = -2, MP_CANCEL = -3 };

enum { SUBTYPE_AUDIO = 0, SUBTYPE_GUI = 1, SUBTYPE_GUI2 = 2, SUBTYPE_UNUSED = 3, SUBTYPE_CONTROLLER = 4 };

enum {
    EVENT_PIN_SET = 100,
    EVENT_STREAMING_START = 101,
    EVENT_STREAMING_STOP = 102,
    EVENT_MIDI = 103,
    EVENT_GRAPH_START = 104
};

/* Pin data types by number, as the description's `datatype` (and `rate`) name them. */
enum {
    DT_ENUM = 0, DT_STRING = 1, DT_MIDI = 2, DT_DOUBLE = 3, DT_BOOL = 4, DT_AUDIO = 5, DT_FLOAT = 6,
    DT_INT32 = 8, DT_INT64 = 9, DT_BLOB = 10, DT_STRING_UTF8 = 12, DT_OBJECT = 13, DT_UNKNOWN = -1
};
enum { DIR_IN = 0, DIR_OUT = 1 };

typedef struct MpEvent {
    int32_t timeDelta;      /* 0: relative to the call's first sample */
    int32_t eventType;      /* 4 */
    int32_t parm1;          /* 8: the pin */
    int32_t parm2;          /* 12: the value's size in bytes */
    int32_t parm3;          /* 16: a value of up to 8 bytes, its first 4 ... */
    int32_t parm4;          /* 20: ... and the next 4 */
    char* extraData;        /* 24: null, or the value's address */
    struct MpEvent* next;   /* 32 */
} MpEvent;
_Static_assert(sizeof(MpEvent) == 40 && offsetof(MpEvent, extraData) == 24 && offsetof(MpEvent, next) == 32, "");

/* Slots: IMpUnknown in every interface. */
enum { SLOT_QUERY_INTERFACE = 0, SLOT_ADD_REF = 1, SLOT_RELEASE = 2 };
/* The factory (IMpFactory 3 and 4, IMpFactory2 5). */
enum { SLOT_CREATE_INSTANCE = 3, SLOT_GET_SDK_INFORMATION = 4, SLOT_CREATE_INSTANCE2 = 5 };
/* IMpPlugin2. */
enum { SLOT_SET_HOST = 3, SLOT_OPEN = 4, SLOT_SET_BUFFER = 5, SLOT_PROCESS = 6, SLOT_RECEIVE_FROM_GUI = 7 };
/* IMpHost has 19 slots (0..18), IGmpiHost 10 (0..9). */
enum { HOST_SLOTS = 19, GMPI_HOST_SLOTS = 10 };

/* An interface pointer: an object whose first field is the address of its table. */
typedef struct {
    CodeAddress const* table;
} Interface;

/* The slot's code address of interface pointer `object`. */
static inline CodeAddress slot_of(const void* object, int slot) { return ((const Interface*)object)->table[slot]; }

#endif
