/*
 * Implements the host's side of two interfaces. A module calls in through the slots of kHostTable
 * or kGmpiTable, and ownerOf turns the face it called through back into an Instance. Calls other
 * than IMpUnknown's then pass service, which holds the phase that watched (instance.c) set for the
 * running call against the phases allowed. Misuse is reported as a fault and the run goes on.
 * Accepted outputs are recorded in the instance's pins for checkOutputs, logged and, for link
 * pins, sent on to the inputs wired to them.
 */
#include "host_object.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include "tests/abi/guarded.h"
#include "tests/abi/report.h"

/* One bit for each phase, so that service can test a set of phases with one mask.
   PHASE_EARLY_PROCESS, PHASE_OTHER and PHASE_NONE are in no mask: a service called during one of
   them is a fault. */
enum {
    IN_SET_HOST = 1 << PHASE_SET_HOST,
    IN_OPEN = 1 << PHASE_OPEN,
    IN_SET_BUFFER = 1 << PHASE_SET_BUFFER,
    IN_PROCESS = 1 << PHASE_PROCESS,
    FROM_OPEN = IN_OPEN | IN_SET_BUFFER | IN_PROCESS
};

static const char* phaseName(Phase p) {
    switch (p) {
    case PHASE_SET_HOST: return "setHost";
    case PHASE_OPEN: return "open";
    case PHASE_SET_BUFFER: return "setBuffer";
    case PHASE_PROCESS: return "process";
    case PHASE_EARLY_PROCESS: return "a process call before open";
    case PHASE_OTHER: return "a call that makes no host calls (queryInterface, release)";
    default: return "no call of its own (another object's)";
    }
}

/* Both faces carry the owner's address, so a call through either finds the same instance. The
   pointer must be the address of a face inside that instance: a copy of a face elsewhere is
   refused although its owner and magic are right. */
static Instance* ownerOf(void* self, const char* method) {
    const Face* face = self;
    Instance* i = face != NULL ? face->owner : NULL;
    if (i == NULL || i->magic != INSTANCE_MAGIC || (self != &i->hostFace && self != &i->gmpiFace)) {
        report_fault("%s called through %p, no face of a live host object", method, self);
        return NULL;
    }
    return i;
}

/* A host service other than IMpUnknown's: -> the instance when the call may be made now. */
static Instance* service(void* self, const char* method, unsigned phases) {
    Instance* i = ownerOf(self, method);
    if (i == NULL) return NULL;
    /* During open, the mask IN_PROCESS leaves 0 and the call is a fault, while FROM_OPEN lets it
       through. */
    if ((phases & (1u << i->phase)) == 0) {
        report_fault("%s: %s called during %s", i->name, method, phaseName(i->phase));
        return NULL;
    }
    return i;
}

/* The room counts the terminating zero: with maxChars 4, at most three characters are copied and
   the zero takes the fourth place. A null buffer or no room writes nothing. */
static void writeText(const wchar_t* text, int32_t maxChars, wchar_t* ret) {
    if (ret == NULL || maxChars <= 0) return;
    int32_t k = 0;
    for (; text[k] != L'\0' && k + 1 < maxChars; ++k) ret[k] = text[k];
    ret[k] = L'\0';
}

/* ---- IMpUnknown ---- */

static int32_t hostQueryInterface(void* self, const MpGuid* iid, void** ret) {
    /* Goes through ownerOf and not service, so it is answered in any phase, setHost included.
       IMpUnknown gets the address of hostFace whichever face was asked, which keeps the object's
       identity one pointer. */
    Instance* i = ownerOf(self, "the host's queryInterface");
    if (i == NULL || ret == NULL) return MP_NOSUPPORT;
    *ret = NULL;
    if (iid == NULL) return MP_NOSUPPORT;
    if (memcmp(iid, &IID_HOST, sizeof *iid) == 0 || memcmp(iid, &IID_UNKNOWN, sizeof *iid) == 0) {
        *ret = &i->hostFace;
        /* instance_make tests this flag after setHost. Asking for IMpUnknown, or for IMpHost at a
           later time, does not set it. */
        if (i->phase == PHASE_SET_HOST && memcmp(iid, &IID_HOST, sizeof *iid) == 0) i->askedHost = true;
    } else if (memcmp(iid, &IID_GMPI_HOST, sizeof *iid) == 0) {
        *ret = &i->gmpiFace;
    } else {
        return MP_NOSUPPORT;
    }
    ++i->hostReferences;
    return MP_OK;
}

static int32_t hostAddRef(void* self) {
    Instance* i = ownerOf(self, "the host's addRef");
    if (i != NULL) ++i->hostReferences;
    return 1;
}

static int32_t hostRelease(void* self) {
    Instance* i = ownerOf(self, "the host's release");
    if (i != NULL && --i->hostReferences < 0) {
        report_fault("%s: released a reference to the host object it never took", i->name);
        /* Back to 0, so that one release too many is reported once and not again by the count
           check in instance_release. */
        i->hostReferences = 0;
    }
    return 1;
}

/* ---- outputs ---- */

static int32_t expectedSize(int datatype) {
    switch (datatype) {
    case DT_INT64: case DT_DOUBLE: return 8;
    case DT_ENUM: case DT_INT32: case DT_FLOAT: return 4;
    default: return -1;
    }
}

/* Takes a value for an output that is not audio. The pin number is checked first because the later
   checks and their messages read the Pin. A refused call is neither logged nor sent on. */
static int32_t hostSetPin(void* self, int32_t time, int32_t pin, int32_t size, const void* data) {
    Instance* i = service(self, "setPin", IN_PROCESS);
    if (i == NULL) return MP_FAIL;
    if (pin < 0 || pin >= i->pinCount || i->pins[pin].declared.direction != DIR_OUT || i->pins[pin].audio) {
        report_fault("%s: setPin(%d, pin %d) on no non-audio output", i->name, (int)time, (int)pin);
        return MP_FAIL;
    }
    Pin* p = &i->pins[pin];
    if (time < 0) {
        report_fault("%s: setPin(%d, %s) at a negative time", i->name, (int)time, p->declared.name);
        return MP_FAIL;
    }
    const int32_t expected = expectedSize(p->declared.datatype);
    if (data == NULL || size != expected) {
        report_fault("%s: setPin(%d, %s) of %d bytes at %p; its type (%s) takes %d", i->name, (int)time,
                     p->declared.name, (int)size, data, description_datatype_name(p->declared.datatype), (int)expected);
        return MP_FAIL;
    }
    int64_t value = 0;
    /* memcpy, as the module's pointer need not be aligned. A 4-byte value is sign-extended to 64
       bits; instance_wire joins only 8-byte link pins, so such a value reaches no other instance. */
    if (size == 8) {
        memcpy(&value, data, 8);
    } else {
        int32_t v = 0;
        memcpy(&v, data, 4);
        value = v;
    }
    /* checkOutputs demands this mark: in the first call, each output must be reported at time 0. */
    if (i->firstCall && time == 0) p->firstState = true;
    /* The time is relative to the call, which may itself begin inside a block: in a call at clock
       1020, time 5 is logged and sent as 1025. */
    instance_log(i, i->clock + time, "status", pin, 1);
    instance_send_link(i, pin, i->clock + time, value);
    return MP_OK;
}

static int32_t setStreaming(void* self, const char* method, int32_t time, int32_t pin, bool streaming) {
    Instance* i = service(self, method, IN_PROCESS);
    if (i == NULL) return MP_FAIL;
    if (pin < 0 || pin >= i->pinCount || i->pins[pin].declared.direction != DIR_OUT || !i->pins[pin].audio) {
        report_fault("%s: %s(%d, pin %d) on no audio output", i->name, method, (int)time, (int)pin);
        return MP_FAIL;
    }
    Pin* p = &i->pins[pin];
    /* The host does not check the time; the module must never send a negative one. */
    if (time < 0) report_fault("%s: %s(%d, %s) at a negative time", i->name, method, (int)time, p->declared.name);
    /* A negative time is recorded as 0, but the firstState test looks at the time as sent, so it
       does not pass for a report at time 0. */
    const int32_t t = time < 0 ? 0 : time;
    /* Kept in order of arrival, which need not be time order: checkOutputs sorts the list and
       empties it after the process call. Past MAX_STATE_CHANGES a change is only logged. */
    if (p->changeCount < MAX_STATE_CHANGES) p->changes[p->changeCount++] = (StateChange){t, streaming};
    if (i->firstCall && time == 0) p->firstState = true;
    instance_log(i, i->clock + t, "status", pin, streaming ? 2 : 1);
    return MP_OK;
}

static int32_t hostSetPinStreaming(void* self, int32_t time, int32_t pin, int32_t isStreaming) {
    return setStreaming(self, "setPinStreaming", time, pin, isStreaming != 0);
}

/* Not the same routine as hostSetPinStreaming, because the x64 calling convention defines only the
   low byte of a bool argument: read as an int32_t, a false could look like a true. */
static int32_t gmpiSetPinStreaming(void* self, int32_t time, int32_t pin, bool isStreaming) {
    return setStreaming(self, "IGmpiHost's setPinStreaming", time, pin, isStreaming);
}

/* Taken from the next block on, unless an event already waits for the instance: then it is
 * ignored and not remembered. */
static int32_t hostSleep(void* self) {
    Instance* i = service(self, "sleep", IN_PROCESS);
    if (i == NULL) return MP_FAIL;
    /* sleepAsked notes the request itself, for checkOutputs; sleeping notes that it was granted,
       and renderBlock turns it into resting at the next block. */
    i->sleepAsked = true;
    instance_log(i, i->clock, "sleep", -1, 0);
    if (i->pendingCount == 0) i->sleeping = true;
    return MP_OK;
}

static int32_t hostSendMessageToGui(void* self, int32_t id, int32_t size, const void* data) {
    (void)id, (void)size, (void)data;
    /* The message is dropped; only the moment it is sent at is checked. */
    return service(self, "sendMessageToGui", FROM_OPEN) != NULL ? MP_OK : MP_FAIL;
}

/* ---- what the host answers ---- */

static int32_t hostGetBlockSize(void* self, int32_t* ret) {
    /* A refused call still stores 0, so the module's variable is set either way. The sample rate
       and handle getters follow the same pattern. */
    Instance* i = service(self, "getBlockSize", FROM_OPEN);
    if (ret != NULL) *ret = i != NULL ? i->host->block : 0;
    return i != NULL && ret != NULL ? MP_OK : MP_FAIL;
}

static int32_t hostGetSampleRate(void* self, float* ret) {
    Instance* i = service(self, "getSampleRate", FROM_OPEN);
    if (ret != NULL) *ret = i != NULL ? i->host->rate : 0.0f;
    return i != NULL && ret != NULL ? MP_OK : MP_FAIL;
}

static int32_t hostGetHandle(void* self, int32_t* ret) {
    Instance* i = service(self, "getHandle", FROM_OPEN);
    if (ret != NULL) *ret = i != NULL ? i->number : 0;
    return i != NULL && ret != NULL ? MP_OK : MP_FAIL;
}

static int32_t hostGetHostId(void* self, int32_t maxChars, wchar_t* ret) {
    if (service(self, "getHostId", FROM_OPEN) == NULL) return MP_FAIL;
    writeText(L"SynthEdit", maxChars, ret);
    return MP_OK;
}

static int32_t hostGetHostVersion(void* self, int32_t* ret) {
    if (service(self, "getHostVersion", FROM_OPEN) == NULL || ret == NULL) return MP_FAIL;
    *ret = 160000;
    return MP_OK;
}

static int32_t hostGetRegisteredName(void* self, int32_t maxChars, wchar_t* ret) {
    if (service(self, "getRegisteredName", FROM_OPEN) == NULL) return MP_FAIL;
    writeText(L"", maxChars, ret);
    return MP_OK;
}

/* This host offers no pin or clone iterators: none of our modules walks its pins or voices. */
static int32_t hostCreatePinIterator(void* self, void** ret) {
    /* Called for its phase check alone: the answer is the same whether or not the call was
       allowed. */
    service(self, "createPinIterator", FROM_OPEN);
    if (ret != NULL) *ret = NULL;
    return MP_NOSUPPORT;
}

static int32_t hostIsCloned(void* self, int32_t* ret) {
    if (service(self, "isCloned", FROM_OPEN) == NULL || ret == NULL) return MP_FAIL;
    *ret = 0;
    return MP_OK;
}

static int32_t hostCreateCloneIterator(void* self, void** ret) {
    service(self, "createCloneIterator", FROM_OPEN);
    if (ret != NULL) *ret = NULL;
    return MP_NOSUPPORT;
}

static int32_t hostResolveFilename(void* self, const wchar_t* shortName, int32_t maxChars, wchar_t* ret) {
    (void)shortName;
    service(self, "resolveFilename", FROM_OPEN);
    writeText(L"", maxChars, ret);
    return MP_FAIL;
}

static int32_t hostOpenProtectedFile(void* self, const wchar_t* shortName, void** ret) {
    (void)shortName;
    service(self, "openProtectedFile", FROM_OPEN);
    if (ret != NULL) *ret = NULL;
    return MP_FAIL;
}

/* ---- shared tables ---- */

/* A quiet NaN other than the guard words': what a new table holds until its filler writes it,
 * so that a module reading what nobody wrote renders otherwise than under modhost. */
static const uint32_t kUnfilledWord = 0x7FA0A0A0u;

/* Finds or makes a table in a list that hangs on the Host, so all its instances share it. Only the
   call that makes the table gets needInitialise 1 and is asked to fill it; later ones get the same
   pointer and 0. Tables live until host_end. */
static int32_t hostAllocateSharedMemory(void* self, const wchar_t* name, void** ret, float sampleRate,
                                        int32_t sizeBytes, int32_t* needInitialise) {
    Instance* i = service(self, "allocateSharedMemory", IN_OPEN | IN_PROCESS);
    /* Cleared ahead of the checks, so that a failure leaves 0 and null behind. */
    if (needInitialise != NULL) *needInitialise = 0;
    if (ret != NULL) *ret = NULL;
    if (i == NULL) return MP_FAIL;
    if (name == NULL || ret == NULL || needInitialise == NULL) {
        report_fault("%s: allocateSharedMemory with a null name, result or flag", i->name);
        return MP_FAIL;
    }
    /* One table per name and rate cut to whole hertz; -1, any rate. */
    const float key = sampleRate == -1.0f ? -1.0f : truncf(sampleRate);
    Host* host = i->host;
    for (SharedTable* t = host->shared; t != NULL; t = t->next) {
        /* Rates are compared after the cut: 44100.7 and 44100.0 both have the key 44100 and share
           one table. */
        if (wcscmp(t->name, name) != 0 || t->rateKey != key) continue;
        /* A different positive size is a fault, yet the existing table is still handed out. A size
           of zero or less only looks the table up. */
        if (sizeBytes > 0 && sizeBytes != t->bytes)
            report_fault("%s: the shared table '%ls' asked again with %d bytes, not its %d", i->name, name,
                         (int)sizeBytes, (int)t->bytes);
        *ret = t->data;
        return MP_OK;
    }
    /* No table is made for such a size. From -4 to -7 a miss still counts as success, recognisable
       by the null result; the others fail. */
    if (sizeBytes <= 0) return sizeBytes <= -4 && sizeBytes >= -7 ? MP_OK : MP_FAIL;  /* looked up, not found */
    SharedTable* t = calloc(1, sizeof *t);
    t->name = malloc((wcslen(name) + 1) * sizeof(wchar_t));
    if (t == NULL || t->name == NULL) exit(2);
    wcscpy(t->name, name);
    t->rateKey = key;
    t->bytes = sizeBytes;
    char label[200];
    snprintf(label, sizeof label, "the shared table '%ls' (%g Hz, %d bytes)", name, (double)key, (int)sizeBytes);
    /* Whole floats, the guard words right after them. */
    const size_t words = ((size_t)sizeBytes + 3) / 4;
    /* 5 bytes are rounded up to 2 words, 8 bytes, so the guard begins on a float's boundary. */
    t->data = guarded_alloc(words * 4, label);
    for (size_t k = 0; k < words; ++k) memcpy(&t->data[k], &kUnfilledWord, 4);
    t->next = host->shared;
    host->shared = t;
    *ret = t->data;
    *needInitialise = 1;
    return MP_OK;
}

/* ---- IGmpiHost's own ---- */

static int32_t gmpiSetLatency(void* self, int32_t samples) {
    (void)samples;
    return service(self, "setLatency", FROM_OPEN) != NULL ? MP_OK : MP_FAIL;
}

/* This interface returns the value itself, with no result code beside it, so a refusal can show
   only as 0. */
static int32_t gmpiGetBlockSize(void* self) {
    Instance* i = service(self, "IGmpiHost's getBlockSize", FROM_OPEN);
    return i != NULL ? i->host->block : 0;
}

static float gmpiGetSampleRate(void* self) {
    Instance* i = service(self, "IGmpiHost's getSampleRate", FROM_OPEN);
    return i != NULL ? i->host->rate : 0.0f;
}

static int32_t gmpiGetHandle(void* self) {
    Instance* i = service(self, "IGmpiHost's getHandle", FROM_OPEN);
    /* instance_make numbers the instances from 1, so 0 can only mean a refused call. */
    return i != NULL ? i->number : 0;
}

/* ---- the tables ---- */

typedef void (*AnyRoutine)(void);
/* Brings routines of different signatures to one pointer type, so that they fit one table. The
   caller uses the signature its interface gives for the slot, so a routine's parameters must match
   its place. */
#define ROUTINE(f) ((AnyRoutine)(f))

/* The position is the contract: a module calls by slot, so an entry out of place would send it
   into another routine with the wrong arguments. */
static const AnyRoutine kHostTable[HOST_SLOTS] = {
    ROUTINE(hostQueryInterface), ROUTINE(hostAddRef), ROUTINE(hostRelease),
    ROUTINE(hostSetPin), ROUTINE(hostSetPinStreaming), ROUTINE(hostSleep), ROUTINE(hostSendMessageToGui),
    ROUTINE(hostGetBlockSize), ROUTINE(hostGetSampleRate), ROUTINE(hostGetHandle), ROUTINE(hostGetHostId),
    ROUTINE(hostGetHostVersion), ROUTINE(hostGetRegisteredName), ROUTINE(hostCreatePinIterator),
    ROUTINE(hostIsCloned), ROUTINE(hostCreateCloneIterator), ROUTINE(hostAllocateSharedMemory),
    ROUTINE(hostResolveFilename), ROUTINE(hostOpenProtectedFile)};

/* The first four entries but setPinStreaming's are shared with kHostTable, which works because
   ownerOf accepts either face. Further on the orders differ: setLatency stands before sleep here. */
static const AnyRoutine kGmpiTable[GMPI_HOST_SLOTS] = {
    ROUTINE(hostQueryInterface), ROUTINE(hostAddRef), ROUTINE(hostRelease),
    ROUTINE(hostSetPin), ROUTINE(gmpiSetPinStreaming), ROUTINE(gmpiSetLatency), ROUTINE(hostSleep),
    ROUTINE(gmpiGetBlockSize), ROUTINE(gmpiGetSampleRate), ROUTINE(gmpiGetHandle)};

const void* host_object_table(void) { return kHostTable; }
const void* host_object_gmpi_table(void) { return kGmpiTable; }
