/*
 * Drives modules block by block as a host does, and checks what each call does to memory, events
 * and outputs. instance_make creates a processor and gives it the host object; host_render_block
 * opens it, queues its events, builds the list for each call and runs process; host_end releases
 * and frees everything. Once setHost is reached, calls into a processor go through watched, which
 * sets the phase that host_object.c checks. Events move from pending to due to the call's list.
 * The module's reports come back through the host object into the Pin records, where checkOutputs
 * compares them with the samples.
 */
#include "instance.h"

#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#include "factory.h"
#include "host_object.h"
#include "sem_call.h"
#include "tests/abi/event_log.h"
#include "tests/abi/guarded.h"
#include "tests/abi/report.h"
#include "tests/abi/watched.h"
#include "unknown.h"

/* The decoy (where refused buffers and a pin-set's out-of-line value point) holds this byte. */
enum { DECOY_BYTE = 0x7F };

static bool isInput(const Pin* p) { return p->declared.direction == DIR_IN; }
/* Links are fed by other instances' outputs; the remaining inputs are fed from their plans. */
static bool isLink(const Pin* p) { return p->declared.datatype == DT_INT64; }
static bool takesValue(const Pin* p) { return p->declared.datatype == DT_ENUM || p->declared.datatype == DT_INT64; }

/* The zeroing counts as much as the settings: the clock, the instances and the list of shared
   tables must start empty, and ignored events stay off until asked for. No render may have more
   samples than block, as the pins' buffers are made that long. */
void host_init(Host* host, float rate, int32_t block, FILE* log) {
    memset(host, 0, sizeof *host);
    host->rate = rate;
    host->block = block;
    host->log = log;
}

/* ---- the event log, line for line as modhost writes it ---- */

void instance_log(const Instance* instance, int64_t t, const char* kind, int pin, int status) {
    if (instance->host->log != NULL)
        event_log_line(instance->host->log, t, instance->name, kind, pin >= 0 ? instance->pins[pin].declared.name : NULL,
                       status);
}

/* ---- events waiting for their block ---- */

static void queue(Instance* instance, Pending p) {
    if (instance->pendingCount == MAX_PENDING) {
        report_fault("%s: more than %d events waiting", instance->name, MAX_PENDING);
        return;
    }
    /* Callers pass 0 here. The number rises with each event, so two events alike in clock, pin and
       priority are told apart by which was queued first. */
    p.key.seq = ++instance->seq;
    instance->pending[instance->pendingCount++] = p;
}

/* Priority 1 lets a sent value win over the priority 0 start value of the same pin at the same
   clock. Instances render in order of creation, so one made later than the sender finds the value
   queued when it renders the same block. */
void instance_send_link(Instance* instance, int pin, int64_t clock, int64_t value) {
    const Pin* p = &instance->pins[pin];
    for (int d = 0; d < p->downstreamCount; ++d)
        queue(p->downstream[d].instance, (Pending){{clock, 1, 0}, p->downstream[d].pin, EVENT_PIN_SET, 8, value});
}

/* A list value as the host sends it: 32 bits holding the 16 the version-2 member holds,
 * saturated, NaN as 0 (as modhost converts one). */
static int64_t listValue(float v) {
    /* Only a NaN differs from itself. */
    if (!(v == v)) return 0;
    /* Saturated before the cast, because converting a float outside the range of int16_t is
       undefined in C. 40000 becomes 32767; 2.9 becomes 2, as the cast cuts towards zero. */
    return (int64_t)(int16_t)(v < -32768.0f ? -32768.0f : v > 32767.0f ? 32767.0f : v);
}

/* ---- watched calls ---- */

static bool decoyIntact(const Instance* instance) {
    for (size_t k = 0; k < instance->decoyBytes; ++k)
        if (instance->decoy[k] != DECOY_BYTE) return false;
    return true;
}

/* A call into the instance's module, watched: `phase` says which host calls it may make; the
 * caller's outputs may change in samples [from, from + frames) only. */
static uint64_t watched(Instance* instance, Phase phase, const char* what, CodeAddress routine, uint32_t mxcsr,
                        int count, const uint64_t* args, int32_t from, int32_t frames) {
    /* Taken here, after the loader has filled its own inputs, so that differences found later come
       from the call. */
    watched_snapshot();
    instance->phase = phase;
    const uint64_t r = sem_call(what, routine, mxcsr, count, args);
    /* Reset at once, so that a host call through this instance while another one's module runs is
       reported. */
    instance->phase = PHASE_NONE;
    guarded_check_all(what);
    /* With no frames no instance is named, so no output is allowed to change. */
    watched_compare(what, frames > 0 ? instance : NULL, from, frames);
    if (!decoyIntact(instance)) {
        report_fault("%s wrote memory it was given to read only (a refused buffer, a value's bytes)", what);
        /* Refilled so that a write is charged to the call that made it and not to each later one
           too. */
        memset(instance->decoy, DECOY_BYTE, instance->decoyBytes);
    }
    return r;
}

/* Gives the module the address for one pin. The empty window means it may not write samples while
   it takes the address. */
static int32_t setBuffer(Instance* instance, int32_t pin, float* address, const char* what) {
    return (int32_t)watched(instance, PHASE_SET_BUFFER, what, slot_of(instance->plugin, SLOT_SET_BUFFER), MXCSR_AUDIO,
                            3, (uint64_t[]){sem_ptr(instance->plugin), sem_int(pin), sem_ptr(address)}, 0, 0);
}

/* ---- making and releasing ---- */

static bool readPins(Instance* instance) {
    /* Builds the instance's pins from the library's description. The declared part is copied as a
       struct, so its name and text pointers still belong to the library, which must outlive the
       instance. */
    const Description* d = &instance->library->description;
    instance->pinCount = d->pinCount;
    instance->pins = calloc((size_t)(d->pinCount > 0 ? d->pinCount : 1), sizeof(Pin));
    char label[200];
    for (int k = 0; k < d->pinCount; ++k) {
        Pin* p = &instance->pins[k];
        p->declared = d->pins[k];
        p->audio = p->declared.datatype == DT_AUDIO;
        /* Neither static (0) nor streaming (1): checkOutputs judges no samples before the module
           has reported a state. */
        p->state = -1;
        /* The loader can send events for enum and int64 pins and supply buffers for audio ones.
           One pin of another type is enough to make instance_make give up. */
        if (!p->audio && !takesValue(p)) {
            report_fault("%s: pin %d (%s) is of a type the loader cannot drive (%d)", instance->name, k, p->declared.name,
                         p->declared.datatype);
            return false;
        }
        if (p->audio) {
            snprintf(label, sizeof label, "the buffer of %s:%s", instance->name, p->declared.name);
            p->buffer = guarded_alloc((size_t)instance->host->block * sizeof(float), label);
            watched_add(p->buffer, instance->host->block, instance, label, !isInput(p));
        }
        if (isInput(p) && !isLink(p)) {
            double v = 0;
            /* A missing or unreadable default counts as 0. The segment has streaming off, so an
               audio input that gets no other plan is announced as static. */
            if (p->declared.defaultText != NULL && !inputs_number(p->declared.defaultText, &v)) v = 0;
            /* Audio defaults are sample values already. */
            p->plan[0] = (Segment){.start = 0, .value = (float)v};
            p->segments = 1;
        }
    }
    return true;
}

/* Takes the host's way to an object: factory, IMpFactory2, createInstance2. Both factory
   references are given back here even when a step between fails, so the caller is left with the
   new object's reference alone, or with null. */
static void* createProcessor(Instance* instance) {
    char what[200];
    snprintf(what, sizeof what, "%s: MP_GetFactory", instance->name);
    void* factoryObject = factory_get(what, instance->library);
    if (factoryObject == NULL) return NULL;
    void* factory = NULL;
    snprintf(what, sizeof what, "%s: the factory's queryInterface(IMpFactory2)", instance->name);
    void* object = NULL;
    if (unknown_query(what, factoryObject, &IID_FACTORY2, &factory) == MP_OK) {
        wchar_t* id = factory_module_id(instance->library);
        snprintf(what, sizeof what, "%s: createInstance2(\"%s\", 0)", instance->name, instance->library->description.id);
        const int32_t r = factory_create(what, factory, id, SUBTYPE_AUDIO, &object);
        if (r != MP_OK) report_fault("%s answered %d", what, (int)r);
        free(id);
        snprintf(what, sizeof what, "%s: the factory's release", instance->name);
        unknown_release(what, factory);
    }
    snprintf(what, sizeof what, "%s: the factory's release", instance->name);
    unknown_release(what, factoryObject);
    return object;
}

Instance* instance_make(Host* host, const char* name, Library* library) {
    if (host->count == MAX_INSTANCES) {
        report_fault("more than %d instances", MAX_INSTANCES);
        return NULL;
    }
    Instance* instance = calloc(1, sizeof *instance);
    /* The module holds the address of a face as its host object. ownerOf needs the owner and the
       magic to get back from there, so both must be set before the module is first given a face. */
    instance->hostFace = (Face){host_object_table(), instance};
    instance->gmpiFace = (Face){host_object_gmpi_table(), instance};
    instance->magic = INSTANCE_MAGIC;
    instance->host = host;
    snprintf(instance->name, sizeof instance->name, "%s", name);
    instance->number = host->count + 1;
    instance->library = library;
    instance->firstCall = true;
    instance->events = guarded_alloc(MAX_BLOCK_EVENTS * sizeof(MpEvent), "the event list");
    instance->eventsCopy = malloc(MAX_BLOCK_EVENTS * sizeof(MpEvent));
    /* Room for a refused buffer's block and a pin set's 64 bytes. */
    instance->decoyBytes = (size_t)(host->block < 16 ? 16 : host->block) * sizeof(float);
    /* A block of 8 samples gives 16 floats, 64 bytes; a block of 512 gives 2048 bytes. */
    instance->decoy = guarded_alloc(instance->decoyBytes, "a decoy (memory the module may only read)");
    memset(instance->decoy, DECOY_BYTE, instance->decoyBytes);
    /* Entered in the list before the steps that can fail, so host_end frees the record even when
       this function returns null. Its plugin is null then, and opening, rendering and releasing
       pass it over. */
    host->instances[host->count++] = instance;
    if (!readPins(instance)) return NULL;

    void* object = createProcessor(instance);
    if (object == NULL) return NULL;
    char what[200];
    snprintf(what, sizeof what, "%s: the processor's queryInterface(IMpPlugin2)", name);
    unknown_query(what, object, &IID_PLUGIN2, &instance->plugin);
    /* The object's own reference goes: the host keeps IMpPlugin2's. */
    snprintf(what, sizeof what, "%s: the processor's release of the created object", name);
    /* The release has to follow the query: the other way round, the last reference would go and
       the object with it before IMpPlugin2 was asked for. */
    const int32_t left = unknown_release(what, object);
    if (instance->plugin == NULL) return NULL;
    if (left == 0) report_fault("%s answered 0 while IMpPlugin2 still holds a reference", what);

    /* The host's IGmpiHost face, which the module must ask for IMpHost. */
    snprintf(what, sizeof what, "%s: setHost", name);
    const int32_t r = (int32_t)watched(instance, PHASE_SET_HOST, what, slot_of(instance->plugin, SLOT_SET_HOST), MXCSR_PLAIN,
                                       2, (uint64_t[]){sem_ptr(instance->plugin), sem_ptr(&instance->gmpiFace)}, 0, 0);
    if (r != MP_OK) report_fault("%s answered %d, not 0", what, (int)r);
    if (!instance->askedHost) report_fault("%s did not ask the host object for IMpHost", what);
    return instance;
}

/* The first pin of that name counts. -1 means none; instance_wire and instance_set_plan index with
   the number they are given, so it must be tested first. */
int instance_pin(const Instance* instance, const char* name) {
    for (int k = 0; k < instance->pinCount; ++k)
        if (strcmp(instance->pins[k].declared.name, name) == 0) return k;
    return -1;
}

/* Joins an int64 output to an int64 input of another instance. An input takes one source, an
   output feeds up to MAX_DOWNSTREAM inputs. A refused pair answers false and changes nothing. */
bool instance_wire(Instance* from, int fromPin, Instance* to, int toPin) {
    Pin* source = &from->pins[fromPin];
    Pin* target = &to->pins[toPin];
    if (!isLink(source) || source->declared.direction != DIR_OUT || !isLink(target) || !isInput(target) ||
        target->wired || source->downstreamCount == MAX_DOWNSTREAM || from == to)
        return false;
    target->wired = true;
    source->downstream[source->downstreamCount].instance = to;
    source->downstream[source->downstreamCount++].pin = toPin;
    return true;
}

/* Segments must be in order of start, since fillOwnInputs stops at the first one past the block,
   and no more than plan has room for. Set before the first block, segment 0 is sent as the start
   value whatever its start. Set later, the segments already begun are all queued at the next
   block's first sample, and buildList keeps the last of them. */
void instance_set_plan(Instance* instance, int pin, const Segment* segments, int count) {
    Pin* p = &instance->pins[pin];
    memcpy(p->plan, segments, (size_t)count * sizeof *segments);
    p->segments = count;
    p->cursor = 0;
}

void instance_open(Instance* instance) {
    /* opened is set before the call, so a failed open is reported and not tried again. A repeated
       call does nothing, which lets both render functions call this freely. */
    if (instance->opened || instance->plugin == NULL) return;
    instance->opened = true;
    char what[200];
    snprintf(what, sizeof what, "%s: open", instance->name);
    const int32_t r = (int32_t)watched(instance, PHASE_OPEN, what, slot_of(instance->plugin, SLOT_OPEN), MXCSR_AUDIO, 1,
                                       (uint64_t[]){sem_ptr(instance->plugin)}, 0, 0);
    if (r != MP_OK) report_fault("%s answered %d, not 0", what, (int)r);
    for (int k = 0; k < instance->pinCount; ++k) {
        Pin* p = &instance->pins[k];
        if (!p->audio) continue;
        snprintf(what, sizeof what, "%s: setBuffer(%d, the buffer of %s)", instance->name, k, p->declared.name);
        const int32_t b = setBuffer(instance, k, p->buffer, what);
        if (b != MP_OK) report_fault("%s answered %d, not 0", what, (int)b);
        /* Remembers which sample of the buffer the module now points at, so that callProcess sends
           an address only when it changes. */
        p->offset = 0;
    }
}

void instance_refused_buffers(Instance* instance) {
    char what[200];
    const int n = instance->pinCount;
    /* The loop below runs over the module's own pins and then over this list. With 3 pins, k = 3
       takes pin 3, the first number past the end, and k = 5 takes pin 1003. Own audio pins are
       passed over, as they would rightly accept the address. */
    const int32_t outside[] = {n, n + 1, n + 1000, -1, INT32_MIN, INT32_MAX};
    for (int k = 0; k < n + (int)(sizeof outside / sizeof *outside); ++k) {
        const int32_t pin = k < n ? k : outside[k - n];
        if (k < n && instance->pins[k].audio) continue;
        snprintf(what, sizeof what, "%s: setBuffer(%d) for %s", instance->name, (int)pin,
                 k < n ? "a pin that is no audio pin" : "a pin that does not exist");
        const int32_t r = setBuffer(instance, pin, (float*)(void*)instance->decoy, what);
        if (r != MP_FAIL) report_fault("%s answered %d, not -1", what, (int)r);
    }
}

void instance_release(Instance* instance) {
    /* The reference given back is the one kept since instance_make, so the answer must be 0. With
       the object gone, the references it took on the host object must have come back too. */
    if (instance->released || instance->plugin == NULL) return;
    instance->released = true;
    char what[200];
    snprintf(what, sizeof what, "%s: release", instance->name);
    const int32_t r = (int32_t)watched(instance, PHASE_OTHER, what, slot_of(instance->plugin, SLOT_RELEASE), MXCSR_PLAIN,
                                       1, (uint64_t[]){sem_ptr(instance->plugin)}, 0, 0);
    instance->plugin = NULL;  /* gone: never called again */
    if (r != 0) report_fault("%s of the host's last reference answered %d, not 0", what, (int)r);
    if (instance->hostReferences != 0)
        report_fault("%s: the module kept %d references to the host object", what, instance->hostReferences);
}

/* ---- the event list of one call ---- */

typedef struct {
    /* An absolute time at first; buildList turns it into a time within the call before it sorts
       the ignored events in. */
    int64_t clock;
    int pin;
    int priority;
    uint64_t seq;
    MpEvent event;
} Entry;

/* A full order, as qsort promises nothing about equal elements. Priority and seq come last, so the
   latest event for one clock and pin stands at the end of its run, where buildList picks it. */
static int byListOrder(const void* a, const void* b) {
    const Entry* x = a;
    const Entry* y = b;
    if (x->clock != y->clock) return x->clock < y->clock ? -1 : 1;
    if (x->pin != y->pin) return x->pin < y->pin ? -1 : 1;
    if (x->priority != y->priority) return x->priority < y->priority ? -1 : 1;
    return x->seq < y->seq ? -1 : x->seq > y->seq;
}

static MpEvent valueEvent(int type, int pin, int32_t size, int64_t value) {
    MpEvent e = {0, type, pin, size, 0, 0, NULL, NULL};
    /* The value travels as two 32-bit halves: 0x100000002 in 8 bytes gives parm3 = 2 and parm4 =
       1. For sizes up to 4 the upper half stays 0, so the sign bits of a negative list value do
       not show up in parm4. Events of other types carry no value. */
    if (type == EVENT_PIN_SET) {
        e.parm3 = (int32_t)(uint32_t)((uint64_t)value & 0xFFFFFFFFu);
        e.parm4 = size > 4 ? (int32_t)(uint32_t)((uint64_t)value >> 32) : 0;
    }
    return e;
}

/* The events a module must ignore, all at time 0: one for each of some pins that do not
 * exist, and for each pin without an event of its own at time 0, one of a kind or size its pin
 * cannot take (a pin set on an audio pin, a wrong size on a list or link pin, an unknown type,
 * an event for an output). */
static int ignoredEvents(Instance* instance, Entry* out, const bool* taken) {
    /* Writes up to pinCount + 6 entries, and the caller must have made sure of the room. Their
       clock of 0 means the start of the call, not an absolute time. */
    const int n = instance->pinCount;
    int count = 0;
    const struct { int32_t pin; int type; } missing[] = {
        {-1, EVENT_STREAMING_STOP}, {INT32_MIN, EVENT_PIN_SET}, {n, EVENT_PIN_SET},
        {n + 1, EVENT_STREAMING_START}, {n + 1000, EVENT_MIDI}, {INT32_MAX, EVENT_STREAMING_START}};
    for (size_t k = 0; k < sizeof missing / sizeof *missing; ++k)
        out[count++] = (Entry){0, missing[k].pin, 1, 0, valueEvent(missing[k].type, missing[k].pin, 4, 1)};
    for (int k = 0; k < n; ++k) {
        /* A pin with a real event at time 0 gets no second one beside it. */
        if (taken[k]) continue;
        const Pin* p = &instance->pins[k];
        MpEvent e;
        if (!isInput(p)) {
            e = valueEvent(p->audio ? EVENT_STREAMING_START : EVENT_PIN_SET, k, 8, 0x1000);
        } else if (p->audio) {
            /* Even-numbered audio inputs get a pin set, odd-numbered ones an event of unknown
               type. */
            e = k % 2 == 0 ? valueEvent(EVENT_PIN_SET, k, 4, 0x3F800000) : valueEvent(99, k, 4, 1);
        } else if (isLink(p)) {
            /* Four bytes where eight belong, holding no address. */
            e = valueEvent(EVENT_PIN_SET, k, 4, 0x1000);
        } else {
            /* Sizes no 32-bit value has; the last two point at bytes of their own. */
            static const int32_t sizes[] = {0, 3, -4, 16, 64};
            /* The size follows from the pin number: pin 2 gets -4, pin 8 gets 16. */
            const int32_t size = sizes[k % 5];
            e = valueEvent(EVENT_PIN_SET, k, size, 1);
            /* The decoy has at least 64 bytes, so reading as much as the largest size claims stays
               inside it, and a write to it is found by watched. */
            if (size > 8) e.extraData = (char*)instance->decoy;
        }
        out[count++] = (Entry){0, k, 1, 0, e};
    }
    return count;
}

/* Events at times outside the call (bad input), each for an input with its present value or
 * state, so that a module that takes them at some time inside the call still hears nothing new. */
static int outsideEvents(Instance* instance, int32_t count, MpEvent* out, int room) {
    /* A call has the times 0 to count - 1. With count 64 these are 64, 164, -1 and the two
       extremes. */
    const int32_t times[] = {count, count + 100, -1, INT32_MIN, INT32_MAX};
    int made = 0;
    for (int k = 0; k < instance->pinCount && made < room; ++k) {
        const Pin* p = &instance->pins[k];
        if (!isInput(p)) continue;
        /* Chosen by the events made and not by the pin number, so that outputs among the pins
           leave none of the five times out. */
        const int32_t t = times[made % 5];
        MpEvent e = p->audio ? valueEvent(p->streamingIn ? EVENT_STREAMING_START : EVENT_STREAMING_STOP, k, 0, 0)
                             : valueEvent(EVENT_PIN_SET, k, isLink(p) ? 8 : 4, p->valueIn);
        e.timeDelta = t;
        out[made++] = e;
    }
    return made;
}

/* The call's list into instance->events: graph start first in the first call, then the due
 * events of [start, start + count) by time and, at one time, by pin, only the latest of two for
 * one pin at one time kept (as the host lists them); the ignored ones when asked. -> the
 * events' count (0: no list). `real`: the count of real events among them. */
static int buildList(Instance* instance, int64_t start, int32_t count, bool ignored, bool outside, int* real) {
    static Entry entries[MAX_BLOCK_EVENTS];
    /* The array is static, so one list is built at a time, and each starts again from 0. */
    int n = 0;
    for (int k = 0; k < instance->dueCount; ++k) {
        const Pending* p = &instance->due[k];
        /* due holds the events of the whole block, and each call of a split block picks its own
           part. In a block at 1000 split at 20, an event at 1030 is passed over by the first call
           and gets timeDelta 10 in the second. */
        if (p->key.clock < start || p->key.clock >= start + count) continue;
        entries[n] = (Entry){p->key.clock, p->pin, p->key.priority, p->key.seq, valueEvent(p->type, p->pin, p->size, p->value)};
        entries[n].event.timeDelta = (int32_t)(p->key.clock - start);
        ++n;
    }
    qsort(entries, (size_t)n, sizeof *entries, byListOrder);
    int kept = 0;
    for (int k = 0; k < n; ++k) {
        /* After the sort, events with the same clock and pin are neighbours with the latest last,
           so each overwrites the one before. At a link input's start, the queued 0 of priority 0
           thus gives way to a value sent for the same clock with priority 1. */
        if (kept > 0 && entries[kept - 1].clock == entries[k].clock && entries[kept - 1].pin == entries[k].pin) --kept;
        entries[kept++] = entries[k];
    }
    n = kept;
    /* What each input holds once they are delivered, for the events outside the call. */
    for (int k = 0; k < n; ++k) {
        Pin* p = &instance->pins[entries[k].pin];
        const MpEvent* e = &entries[k].event;
        /* Joined through uint32_t, because widening a negative parm3 directly would fill the upper
           half with its sign. The entries are in time order, so a pin ends up with its last value. */
        if (e->eventType == EVENT_PIN_SET) p->valueIn = (int64_t)((uint64_t)(uint32_t)e->parm3 | (uint64_t)(uint32_t)e->parm4 << 32);
        else p->streamingIn = e->eventType == EVENT_STREAMING_START;
    }
    *real = n;
    /* Up to pinCount + 6 ignored events and graph start still have to fit; otherwise the real
       events go alone. The real ones were counted just before, so ignored events do not wake a
       sleeping module. */
    if (ignored && n + instance->pinCount + 8 < MAX_BLOCK_EVENTS) {
        bool* taken = calloc((size_t)instance->pinCount + 1, 1);
        for (int k = 0; k < n; ++k)
            if (entries[k].event.timeDelta == 0) taken[entries[k].pin] = true;
        n += ignoredEvents(instance, entries + n, taken);
        free(taken);
        /* Both kinds must share one time scale before they are sorted together: left absolute, a
           real event at clock 48000 would land behind all the ignored ones, though it may be due
           at time 0 on a lower pin. */
        for (int k = 0; k < n; ++k) entries[k].clock = entries[k].event.timeDelta;
        qsort(entries, (size_t)n, sizeof *entries, byListOrder);
    }
    int m = 0;
    if (!instance->graphStarted) {
        instance->events[m++] = (MpEvent){0, EVENT_GRAPH_START, 0, 0, 0, 0, NULL, NULL};
        instance->graphStarted = true;
    }
    for (int k = 0; k < n; ++k) instance->events[m++] = entries[k].event;
    /* Added behind the sorted part, so these times are out of order in the list. They need valueIn
       and streamingIn as updated above. */
    if (outside) m += outsideEvents(instance, count, instance->events + m, MAX_BLOCK_EVENTS - m);
    /* Linked last, when the array's content and length are settled: the module follows next, and
       the final event must end the chain with null. */
    for (int k = 0; k < m; ++k) instance->events[k].next = k + 1 < m ? &instance->events[k + 1] : NULL;
    instance->eventCount = m;
    return m;
}

/* ---- rendering ---- */

static void queueInitialEvents(Instance* instance, int64_t start) {
    /* Each input gets one event at the clock where the first block begins, so the module knows its
       state from the first sample. Priority 0 lets a planned or sent event at the same clock
       replace it. */
    instance->started = true;
    for (int k = 0; k < instance->pinCount; ++k) {
        Pin* p = &instance->pins[k];
        if (!isInput(p)) continue;
        if (p->audio) {
            queue(instance, (Pending){{start, 0, 0}, k, p->plan[0].streaming ? EVENT_STREAMING_START : EVENT_STREAMING_STOP, 0, 0});
        } else if (isLink(p)) {
            /* Nothing links it until its source sends (then the source's value replaces this). */
            queue(instance, (Pending){{start, 0, 0}, k, EVENT_PIN_SET, 8, 0});
        } else {
            queue(instance, (Pending){{start, 0, 0}, k, EVENT_PIN_SET, 4, listValue(p->plan[0].value)});
        }
        /* Segment 0 has just been queued, so an input with a plan goes on from segment 1. */
        p->cursor = p->wired || isLink(p) ? 0 : 1;
    }
}

static void fillOwnInputs(Instance* instance, int64_t start, int32_t count) {
    const int64_t end = start + count;
    for (int k = 0; k < instance->pinCount; ++k) {
        Pin* p = &instance->pins[k];
        if (!isInput(p) || p->wired || isLink(p)) continue;
        /* The cursor is kept between blocks, so a segment is announced once, in the block it
           begins in. In a block from 64 to 128, a segment starting at 100 is queued at clock 100
           and one starting at 128 waits for the next block. */
        for (; p->cursor < p->segments && p->plan[p->cursor].start < end; ++p->cursor) {
            const Segment* s = &p->plan[p->cursor];
            const int64_t at = s->start > start ? s->start : start;
            if (p->audio)
                queue(instance, (Pending){{at, 1, 0}, k, s->streaming ? EVENT_STREAMING_START : EVENT_STREAMING_STOP, 0, 0});
            else
                queue(instance, (Pending){{at, 1, 0}, k, EVENT_PIN_SET, 4, listValue(s->value)});
        }
        /* The whole block's samples are written before its first call, so both parts of a split
           find theirs in place. */
        if (p->audio) inputs_fill(p->plan, p->segments, start, count, p->buffer);
    }
}

/* Whether samples [from, to) of the buffer are one value, bit for bit. */
static bool constantOver(const float* b, int32_t from, int32_t to) {
    /* Bits are compared and not values: 0.0 against -0.0 is a change, while two NaNs of the same
       pattern are not. An empty range or a single sample counts as constant. */
    for (int32_t s = from + 1; s < to; ++s)
        if (memcmp(&b[s], &b[from], sizeof(float)) != 0) return false;
    return true;
}

/* After a process call of `count` samples from `from`: each output's states against its samples. */
static void checkOutputs(Instance* instance, const char* what, int32_t from, int32_t count) {
    for (int k = 0; k < instance->pinCount; ++k) {
        Pin* p = &instance->pins[k];
        if (!pin_is_audio_output(p)) {
            /* A value output has no samples to judge; only its report at time 0 of the first call
               is required. */
            if (!isInput(p) && instance->firstCall && !p->firstState)
                report_fault("%s: output %s got no value at time 0 of the first call", what, p->declared.name);
            continue;
        }
        if (instance->firstCall && !p->firstState)
            report_fault("%s: output %s got no state at time 0 of the first call", what, p->declared.name);
        /* The states in time order (a stable sort of a few). */
        for (int i = 1; i < p->changeCount; ++i)
            for (int j = i; j > 0 && p->changes[j - 1].time > p->changes[j].time; --j) {
                /* Only a strictly later time is moved back, so reports for one time keep the order
                   they were made in and the last decides. */
                const StateChange t = p->changes[j];
                p->changes[j] = p->changes[j - 1];
                p->changes[j - 1] = t;
            }
        int32_t at = 0;
        int state = p->state;
        for (int c = 0; c <= p->changeCount; ++c) {
            /* Each round covers the span up to the next change, the last round up to the end of
               the call. Static at 10 and streaming at 40 in a call of 64 gives samples 0 to 10
               under the old state, 10 to 40 that must be constant, and 40 to 64 unjudged. Times
               past the end are cut to count. */
            const int32_t next = c < p->changeCount ? (p->changes[c].time < count ? p->changes[c].time : count) : count;
            /* Only static spans that hold samples are judged. A span carried over from an earlier
               call must also match lastSample bit for bit, unless the module reported anew at time
               0. */
            if (state == 0 && next > at) {
                if (!constantOver(p->buffer, from + at, from + next))
                    report_fault("%s: output %s, reported static from sample %d, held no constant up to sample %d", what,
                                 p->declared.name, (int)at, (int)next);
                /* Static since an earlier call, and no report of a new constant. */
                else if (at == 0 && (c == p->changeCount || p->changes[c].time > 0) && !instance->firstCall &&
                         memcmp(&p->buffer[from], &p->lastSample, sizeof(float)) != 0)
                    report_fault("%s: output %s, static since an earlier call, changed its constant without a report", what,
                                 p->declared.name);
            }
            if (c < p->changeCount) {
                state = p->changes[c].streaming ? 1 : 0;
                at = next;
            }
        }
        /* State and last sample carry over, since an output may stay static across many calls
           without another report. */
        p->state = state;
        p->changeCount = 0;
        p->lastSample = p->buffer[from + count - 1];
        /* A sleeping module writes no more samples, so what it leaves behind must be one steady
           value. */
        if (instance->sleepAsked && !constantOver(p->buffer, from, from + count))
            report_fault("%s asked to sleep, but output %s held no constant over the call", what, p->declared.name);
    }
}

static void callProcess(Instance* instance, int64_t start, int32_t from, int32_t count, bool ignored, bool outside) {
    int real = 0;
    /* Built even for a resting instance, because only the list shows whether a real event has
       come. */
    const int listed = buildList(instance, start + from, count, ignored, outside, &real);
    /* A sleeping module is not called while no event comes; the first real one wakes it. */
    if (instance->resting && real == 0) return;
    /* Being called wakes the module: a sleep granted in the first part of a split block is cleared
       here, and holds only if the second part asks again. */
    instance->resting = instance->sleeping = false;
    char what[200];
    for (int k = 0; k < instance->pinCount; ++k) {
        Pin* p = &instance->pins[k];
        /* With a split at 20, the second call moves the audio pins to buffer + 20, and the next
           block's first call moves them back to 0. */
        if (!p->audio || p->offset == from) continue;
        snprintf(what, sizeof what, "%s: setBuffer(%d, sample %d of the buffer of %s)", instance->name, k, (int)from,
                 p->declared.name);
        const int32_t r = setBuffer(instance, k, p->buffer + from, what);
        if (r != MP_OK) report_fault("%s answered %d, not 0", what, (int)r);
        p->offset = from;
    }
    /* Copied when the list is complete and linked, so a difference after the call is the module's
       doing. */
    memcpy(instance->eventsCopy, instance->events, (size_t)listed * sizeof(MpEvent));
    /* hostSetPin and setStreaming add the module's times to this clock, so it must be right before
       process runs. */
    instance->clock = start + from;
    instance->callCount = count;
    instance->sleepAsked = false;
    snprintf(what, sizeof what, "%s: process(%d) at clock %lld with %d events", instance->name, (int)count,
             (long long)instance->clock, listed);
    /* The window allows outputs to change only in this call's samples: in the first part of a
       split, writing past its last sample is a fault. */
    watched(instance, PHASE_PROCESS, what, slot_of(instance->plugin, SLOT_PROCESS), MXCSR_AUDIO, 3,
            (uint64_t[]){sem_ptr(instance->plugin), sem_int(count), sem_ptr(listed > 0 ? instance->events : NULL)}, from,
            count);
    if (memcmp(instance->eventsCopy, instance->events, (size_t)listed * sizeof(MpEvent)) != 0)
        report_fault("%s wrote into the event list", what);
    checkOutputs(instance, what, from, count);
    /* Cleared after the checks, which still need to know that this was the first call. */
    instance->firstCall = false;
}

/* Calls process twice, with graph start alone and with no list. The empty window forbids any
   change to the buffers, and the phase allows no host service. graphStarted stays as it was, so
   the first rendered call still begins with graph start. */
void instance_process_early(Instance* instance, int32_t count) {
    char what[200];
    const MpEvent graphStart = {0, EVENT_GRAPH_START, 0, 0, 0, 0, NULL, NULL};
    for (int withList = 1; withList >= 0; --withList) {
        instance->events[0] = graphStart;
        snprintf(what, sizeof what, "%s: process(%d) before open, %s", instance->name, (int)count,
                 withList ? "with graph start" : "without events");
        watched(instance, PHASE_EARLY_PROCESS, what, slot_of(instance->plugin, SLOT_PROCESS), MXCSR_AUDIO, 3,
                (uint64_t[]){sem_ptr(instance->plugin), sem_int(count), sem_ptr(withList ? instance->events : NULL)}, 0, 0);
    }
}

static void renderBlock(Instance* instance, int64_t start, int32_t count, int32_t split, bool ignored, bool outside) {
    instance_open(instance);
    if (instance->plugin == NULL) return;
    /* Start events and planned ones must both be queued before pending_take_due picks this block's
       share, or they would miss the block. */
    if (!instance->started) queueInitialEvents(instance, start);
    fillOwnInputs(instance, start, count);
    pending_take_due(instance->pending, &instance->pendingCount, instance->due, &instance->dueCount, sizeof(Pending),
                     start, start + count);
    /* A sleep asked in this block holds from the next one: each call of the block is made. */
    instance->resting = instance->sleeping;
    /* A split of 0, or one at or past the end, gives a single call. Events outside the call go
       with the first part only. */
    if (split > 0 && split < count) {
        callProcess(instance, start, 0, split, ignored, outside);
        callProcess(instance, start, split, count - split, ignored, false);
    } else {
        callProcess(instance, start, 0, count, ignored, outside);
    }
}

int host_outputs(const Host* host) {
    int n = 0;
    for (int i = 0; i < host->count; ++i)
        for (int k = 0; k < host->instances[i]->pinCount; ++k) n += pin_is_audio_output(&host->instances[i]->pins[k]);
    return n;
}

void host_render_block(Host* host, int32_t count, int32_t split, bool outside) {
    /* modhost's log begins with the first block: nothing is sent at open. */
    for (int i = 0; i < host->count; ++i) instance_open(host->instances[i]);
    for (int i = 0; i < host->count; ++i)
        renderBlock(host->instances[i], host->clock, count, split, host->ignoredEvents, outside && i == 0);
    /* Moved on only when all instances have rendered, so that they share one start time for the
       block. */
    host->clock += count;
}

void host_end(Host* host) {
    /* Every instance released before any is freed: each release is watched over all buffers. */
    for (int i = 0; i < host->count; ++i) instance_release(host->instances[i]);
    for (int i = 0; i < host->count; ++i) {
        Instance* instance = host->instances[i];
        for (int k = 0; k < instance->pinCount; ++k) {
            /* Taken off the watch before it is freed, so that no later comparison reads memory
               that is gone. */
            watched_remove(instance->pins[k].buffer);
            guarded_free(instance->pins[k].buffer);
        }
        free(instance->pins);
        guarded_free(instance->events);
        free(instance->eventsCopy);
        guarded_free(instance->decoy);
        instance->magic = 0;
        free(instance);
    }
    host->count = 0;
    /* The tables outlive the modules, which may still use them while they are being released. */
    while (host->shared != NULL) {
        SharedTable* t = host->shared;
        host->shared = t->next;
        guarded_free(t->data);
        free(t->name);
        free(t);
    }
}
