/* The records, numbers and conventions of the host's binary interface, as the 32-bit
 * Windows host sees them: written from the interface's own description, independently of
 * the kit, so that a DLL is checked against the interface rather than against itself. */
#ifndef ABI_RECORDS_H
#define ABI_RECORDS_H

#include <stddef.h>
#include <stdint.h>

#if !defined(_WIN32) || UINTPTR_MAX != 0xFFFFFFFFu
#error "the loader test is a 32-bit Windows program"
#endif

/* Code addresses are kept as plain addresses: the loader never calls them directly, only
 * through its thunk (abi_call.h). */
typedef void* CodeAddress;

enum {
    ABI_AUDIO_MAGIC = 0x5345504C, /* "SEPL" read as a big-endian word */
    ABI_GUI_MAGIC = 0x5345504D,
    ABI_RECORD_VERSION = 1,
    ABI_TYPE_AUDIO = 1,
    ABI_TYPE_GUI = 2
};

/* Interface versions a library may report at offset 20 of its properties. */
enum { ABI_INTERFACE_2240 = 2240, ABI_INTERFACE_2230 = 2230 };

typedef struct {
    const char* name;    /* 0 */
    const char* id;      /* 4 */
    const char* about;   /* 8 */
    int32_t moduleFlags; /* 12: the host's, left alone */
    int32_t guiFlags;    /* 16: the host's, left alone */
    int32_t interfaceVersion; /* 20 */
} ModuleProperties;

typedef struct {
    uint32_t magic;           /* 0 */
    int32_t version;          /* 4 */
    void* reserved;           /* 8: what makeModule was given */
    void* object;             /* 12 */
    int32_t user;             /* 16 */
    CodeAddress dispatcher;   /* 20 */
    CodeAddress process;      /* 24 */
    CodeAddress eventHandler; /* 28 */
    uint8_t zero[16];         /* 32 */
} AudioRecord;

typedef struct {
    uint32_t magic;         /* 0 */
    int32_t version;        /* 4 */
    CodeAddress dispatcher; /* 8 */
    void* reserved;         /* 12 */
    void* object;           /* 16 */
    int32_t user;           /* 20 */
    uint8_t zero[16];       /* 24 */
} GuiRecord;

typedef struct {
    void* member;            /* 0 */
    int32_t direction;       /* 4 */
    int32_t datatype;        /* 8 */
    const char* name;        /* 12 */
    const char* defaultText; /* 16 */
    const char* listText;    /* 20 */
    int32_t flags;           /* 24 */
    int32_t spare;           /* 28 */
} PinProperties;

typedef struct {
    int32_t timeStamp; /* 0: the sample clock it applies at */
    int32_t type;      /* 4 */
    int32_t first;     /* 8: a status event's new status */
    int32_t second;    /* 12 */
    void* parameter;   /* 16: a status event's pin index */
    void* next;        /* 20 */
} Event;

_Static_assert(sizeof(ModuleProperties) == 24 && offsetof(ModuleProperties, interfaceVersion) == 20, "");
_Static_assert(sizeof(AudioRecord) == 48 && offsetof(AudioRecord, process) == 24 &&
               offsetof(AudioRecord, eventHandler) == 28 && offsetof(AudioRecord, zero) == 32, "");
_Static_assert(sizeof(GuiRecord) == 40 && offsetof(GuiRecord, object) == 16 &&
               offsetof(GuiRecord, zero) == 24, "");
_Static_assert(sizeof(PinProperties) == 32 && offsetof(PinProperties, flags) == 24, "");
_Static_assert(sizeof(Event) == 24 && offsetof(Event, parameter) == 16, "");

enum {
    OP_OPEN = 0,
    OP_CLOSE = 1, /* then the object is gone */
    OP_SAMPLE_RATE = 2,
    OP_BLOCK_SIZE = 3,
    OP_PIN_PROPERTIES = 6,
    OP_RESUME = 8,
    OP_GUI_MESSAGE = 12,
    OP_DEBUG_QUERY = 13
};
enum { GUI_OP_CLOSE = 1 };

enum {
    REQ_OUTPUT_STATUS = 0,
    REQ_PIN_CONNECTED = 1,
    REQ_SAMPLE_CLOCK = 3,
    REQ_BLOCK_START_CLOCK = 8,
    REQ_SLEEP = 10,
    REQ_PIN_COUNT = 14,
    REQ_SHARED_TABLE = 20,
    REQ_PROCESS_CHANGED = 22
};

enum { DIR_IN = 0, DIR_OUT = 1, DIR_PARAMETER = 3 };
enum { TYPE_LIST = 0, TYPE_AUDIO = 5, TYPE_INTEGER = 8 };
enum { STATUS_STATIC = 0, STATUS_ONE_OFF = 1, STATUS_STREAMING = 2 };
enum { EVENT_PIN_STATUS = 0 };

/* The host callback every module calls: __cdecl, as everything here (GCC's default for a
 * 32-bit Windows C function). */
typedef int32_t (*HostCallback)(void* record, int32_t request, int32_t index, int32_t value,
                                void* pointer, float opt);

#endif
