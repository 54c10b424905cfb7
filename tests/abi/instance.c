/*
 * Drives plug-in modules through their binary records as a host would, and reports a fault when a
 * module breaks the calling rules. A host holds instances that are made, prepared, optionally
 * wired, rendered block by block and closed, in that order. Calls to a module's dispatcher, event
 * handler and process routine pass through one watched path that compares memory before and after;
 * modules call back through a single callback that finds its instance by record address. Status
 * changes from plans, start-up and other instances' link outputs meet in a per-instance queue, and
 * rendering splits a block at their clocks. The callback relies on one file-wide active host, so
 * two hosts cannot be driven at the same time.
 */
#include "instance.h"

#include <stdlib.h>
#include <string.h>

#include "abi_call.h"
#include "event_log.h"
#include "guarded.h"
#include "report.h"
#include "watched.h"

/* A table that instances of one host share, found by name and rate tag together. The host's list
   owns the node, the name copy and the data; `size` counts floats, not bytes. */
typedef struct SharedBlock {
    struct SharedBlock* next;
    char* name;
    float rateTag;
    int32_t size;
    float* data;
} SharedBlock;

/* The host whose instances the callback answers for: one at a time. */
static Host* activeHost = NULL;

/* Parameters count as inputs here: whatever is not an output gets a plan or a link value and an
   initial status. */
static bool isInput(const Pin* p) { return p->declared.direction != DIR_OUT; }
static bool isAudio(const Pin* p) { return p->declared.datatype == TYPE_AUDIO; }
static bool isList(const Pin* p) { return p->declared.datatype == TYPE_LIST; }
static bool isLink(const Pin* p) { return p->declared.datatype == TYPE_INTEGER; }
static const char* pinName(const Pin* p) { return p->declared.name != NULL ? p->declared.name : ""; }

/* Makes this the host the callback searches, so it must run before the first instance_make.
   Clearing the struct drops the old instance and shared lists without freeing them; host_end has
   to come first when a Host is reused. */
void host_init(Host* host, float rate, int32_t block, FILE* log) {
    memset(host, 0, sizeof *host);
    host->rate = rate;
    host->block = block;
    host->log = log;
    activeHost = host;
}

/* ---- the event log, line for line as modhost writes it ---- */

static void logEvent(const Instance* instance, int64_t t, const char* kind, const Pin* pin, int status) {
    if (instance->host->log != NULL)
        event_log_line(instance->host->log, t, instance->name, kind, pin != NULL ? pinName(pin) : NULL, status);
}

/* ---- watched calls ---- */

/* A bound member's value, whatever its width. */
static uint32_t memberValue(const Pin* p) {
    /* An unusable pin may have a null member, so it reads as a constant 0 and compares equal
       before and after a call. */
    if (!p->usable) return 0;
    /* List members are 16 bits wide; reading 32 would take in neighbouring bytes of the module's
       object. A member of -1 comes back as 65535, which is fine because values are compared for
       equality only. */
    if (isList(p)) return (uint16_t)*(const int16_t*)p->declared.member;
    return *(const uint32_t*)p->declared.member;
}

/* `offset` and `frames` name the stretch of the instance's outputs that the call may write; frames
   is 0 for anything but a process call. `closes` leaves out the record checks, and `mustIgnore`
   adds checks that the call made no request and left the members alone. */
static uint32_t watchedCall(Instance* instance, const char* what, CodeAddress routine, int count,
                            const uint32_t* args, bool mustIgnore, int32_t offset, int32_t frames,
                            bool closes) {
    /* Must come right before the call: the host's own writes to buffers, such as filling inputs,
       have to be in the snapshot or they would be blamed on the module. */
    watched_snapshot();
    uint32_t* members = NULL;
    if (mustIgnore) {
        /* One spare element keeps the size above zero for an instance whose pin table is empty or
           not yet read. */
        members = malloc((size_t)(instance->pinCount + 1) * sizeof *members);
        for (int k = 0; k < instance->pinCount; ++k) members[k] = memberValue(&instance->pins[k]);
    }
    /* hostCallback raises this counter during the call, so the difference afterwards is the number
       of requests the call made. */
    const int requests = instance->requests;
    const uint32_t result = abi_call(what, routine, count, args);
    guarded_check_all(what);
    watched_compare(what, frames > 0 ? instance : NULL, offset, frames);
    /* Closing destroys the module's object, so the record is not read after that call. */
    if (!closes) {
        /* Only offset 24 may change, and only with request 22. */
        AudioRecord now = *instance->record;
        /* Compared with the routine last accepted through REQ_PROCESS_CHANGED, which by now has
           updated instance->process if the module asked. The flag limits this to one report per
           instance, since the mismatch would otherwise repeat on later calls. */
        if (now.process != instance->process && !instance->staleProcessReported) {
            report_fault("%s: the process routine at offset 24 changed without request 22", what);
            instance->staleProcessReported = true;
        }
        /* Puts the original routine back into the local copy, so the comparison below covers the
           record except for this one field. */
        now.process = instance->recordAsMade.process;
        if (memcmp(&now, &instance->recordAsMade, sizeof now) != 0)
            report_fault("%s changed the audio record outside offset 24", what);
    }
    if (mustIgnore) {
        if (instance->requests != requests)
            report_fault("%s made %d host requests", what, instance->requests - requests);
        /* Runs after the call on the same pins in the same order as the saved values; the pin
           table itself belongs to the loader and does not move. */
        for (int k = 0; k < instance->pinCount; ++k)
            if (memberValue(&instance->pins[k]) != members[k])
                report_fault("%s changed the member of pin %d (%s)", what, k, pinName(&instance->pins[k]));
        free(members);
    }
    return result;
}

/* Passes six 32-bit words, with `opt` travelling as the bits of a float. The dispatcher address
   comes from the copy taken at creation, so a module that overwrites its record cannot redirect
   later calls. */
int32_t instance_dispatch(Instance* instance, const char* what, int32_t opcode, int32_t index,
                          int32_t value, void* pointer, float opt, bool mustIgnore) {
    const uint32_t args[6] = {abi_word(instance->record), (uint32_t)opcode, (uint32_t)index,
                              (uint32_t)value, abi_word(pointer), abi_float(opt)};
    return (int32_t)watchedCall(instance, what, instance->recordAsMade.dispatcher, 6, args, mustIgnore, 0, 0,
                                opcode == OP_CLOSE);
}

/* The module gets a guarded copy and not the caller's event. Comparing the two afterwards shows a
   write inside the event, while the guards show one just outside it. */
void instance_event(Instance* instance, const char* what, const Event* event, bool mustIgnore) {
    *instance->event = *event;
    const uint32_t args[2] = {abi_word(instance->object), abi_word(instance->event)};
    watchedCall(instance, what, instance->recordAsMade.eventHandler, 2, args, mustIgnore, 0, 0, false);
    if (memcmp(instance->event, event, sizeof *event) != 0)
        report_fault("%s wrote into the event it was given", what);
}

/* Calls the routine the host last accepted, not the one now in the record. `offset` is relative to
   the block start, and the same range is the part of the outputs the module may write. */
static void callProcess(Instance* instance, int32_t offset, int32_t count) {
    char what[160];
    snprintf(what, sizeof what, "%s: process(%d, %d) at clock %lld", instance->name, (int)offset, (int)count,
             (long long)instance->clock);
    const uint32_t args[3] = {abi_word(instance->object), (uint32_t)offset, (uint32_t)count};
    watchedCall(instance, what, instance->process, 3, args, false, offset, count, false);
}

/* ---- what the host answers ---- */

static float* sharedBlock(Host* host, const char* name, float rateTag, int32_t size, bool* isNew) {
    *isNew = false;
    /* The first request for a name and rate tag fixes the size. After one for 512 floats, a
       request for 256 gets the same block, and one for 1024 gets NULL with isNew still false. */
    if (size <= 0) return NULL;
    for (SharedBlock* b = host->shared; b != NULL; b = b->next)
        if (strcmp(b->name, name) == 0 && b->rateTag == rateTag) return size <= b->size ? b->data : NULL;
    SharedBlock* b = calloc(1, sizeof *b);
    char label[160];
    snprintf(label, sizeof label, "the shared table '%s'", name);
    b->name = malloc(strlen(name) + 1);
    strcpy(b->name, name);
    b->rateTag = rateTag;
    b->size = size;
    b->data = guarded_alloc((size_t)size * sizeof(float), label);
    b->next = host->shared;
    host->shared = b;
    *isNew = true;
    return b->data;
}

/* Takes the entry by value and stamps the next sequence number on that copy, which records arrival
   order among entries with equal clock and priority. When the queue is full the event is dropped
   after a fault. */
static void queue(Instance* instance, Pending p) {
    if (instance->pendingCount == MAX_PENDING) {
        report_fault("%s: more than %d events waiting", instance->name, MAX_PENDING);
        return;
    }
    p.key.seq = ++instance->seq;
    instance->pending[instance->pendingCount++] = p;
}

/* A 32-bit clock from the module, taken as the nearest to the instance's own. */
static int64_t widenClock(const Instance* instance, int32_t clock32) {
    /* The wrapped 32-bit difference is read as signed, so clocks slightly behind or ahead both
       work across a wrap. With the instance at 4294967300 (low word 4) and a module passing -2,
       the difference is -6 and the result 4294967294. */
    return instance->clock + (int32_t)((uint32_t)clock32 - (uint32_t)instance->clock);
}

/* Answers one request for an instance that hostCallback has already matched. What index, value,
   pointer and opt mean depends on the request, and an unknown request gets 0. */
static int32_t answer(Instance* self, int32_t request, int32_t index, int32_t value, void* pointer, float opt) {
    switch (request) {
    case REQ_OUTPUT_STATUS: {
        if (index < 0 || index >= self->pinCount) return 0;
        const Pin* pin = &self->pins[index];
        /* The pointer argument carries a 32-bit sample clock here, not an address. */
        const int64_t t = widenClock(self, (int32_t)(intptr_t)pointer);
        logEvent(self, t, "status", pin, value);
        /* A link output's value travels with its status: read now, as transmitted. */
        const bool link = isLink(pin) && pin->usable;
        /* Copied at once because the module may change the member again before a downstream
           instance gets the event. */
        const int32_t carried = link ? *(const int32_t*)pin->declared.member : 0;
        /* Instances render in list order, so a later instance can still take this event in the
           same block. An earlier one has finished its block and gets it at the start of the next. */
        for (int d = 0; d < pin->downstreamCount; ++d)
            queue(pin->downstream[d].instance, (Pending){{t, 1, 0}, pin->downstream[d].pin, value, 0.0f, false, link, carried});
        return 0;
    }
    case REQ_PIN_CONNECTED:
        return index >= 0 && index < self->pinCount && self->pins[index].connected ? 1 : 0;
    case REQ_SAMPLE_CLOCK:
        return (int32_t)(uint32_t)self->clock;
    case REQ_BLOCK_START_CLOCK:
        return (int32_t)(uint32_t)self->blockStart;
    case REQ_SLEEP:
        /* Takes effect from the next stretch; a process call in progress runs to its end.
           Delivering any event clears it again. */
        self->sleeping = true;
        logEvent(self, self->clock, "sleep", NULL, 0);
        return 0;
    case REQ_PIN_COUNT:
        return self->pinCount;
    case REQ_SHARED_TABLE: {
        /* The index argument is here the address of the module's own pointer variable, which
           receives the table or NULL. The answer is 1 only when the block was newly made, which
           lets the first user know it has to fill it. */
        float** target = (float**)(intptr_t)index;
        if (target == NULL || pointer == NULL) return 0;
        bool isNew = false;
        *target = sharedBlock(self->host, (const char*)pointer, opt, value, &isNew);
        return isNew ? 1 : 0;
    }
    case REQ_PROCESS_CHANGED:
        logEvent(self, self->clock, "process", NULL, 0);
        /* The one place where a changed routine is accepted, so the module must store it in the
           record before making the request. */
        self->process = self->record->process;
        return 0;
    default:
        return 0;
    }
}

/* The callback every module calls, with whatever stack alignment its code keeps. */
__attribute__((force_align_arg_pointer)) static int32_t hostCallback(void* record, int32_t request, int32_t index,
                                                                     int32_t value, void* pointer, float opt) {
    /* Requests that arrive with no active host get a plain 0. */
    if (activeHost == NULL) return 0;
    for (int i = 0; i < activeHost->count; ++i) {
        Instance* instance = activeHost->instances[i];
        /* The record address identifies the caller. A closed instance is skipped, because its
           record memory may since have been reused by the module library. */
        if (instance->record != record || instance->closed) continue;
        ++instance->requests;
        return answer(instance, request, index, value, pointer, opt);
    }
    return 0;  /* a record the loader does not drive (a GUI object's) */
}

HostCallback host_callback(void) { return hostCallback; }

/* ---- making and preparing ---- */

Instance* instance_make(Host* host, const char* name, Library* library) {
    /* Creates one module and appends it to the host, which from then on owns it and frees it in
       host_end. On failure nothing is added, and the caller gets NULL after a fault report. */
    if (host->count == MAX_INSTANCES) {
        report_fault("more than %d instances", MAX_INSTANCES);
        return NULL;
    }
    Instance* instance = calloc(1, sizeof *instance);
    instance->host = host;
    snprintf(instance->name, sizeof instance->name, "%s", name);
    instance->library = library;
    char what[96];
    snprintf(what, sizeof what, "%s: makeModule(0, 1)", name);
    /* The reserved pointer is the instance itself: the record must give it back at offset 8. */
    void* record = (void*)(uintptr_t)ABI_CALL(what, library->makeModule, 0, ABI_TYPE_AUDIO,
                                              abi_callback(hostCallback), abi_word(instance));
    guarded_check_all(what);
    if (record == NULL) {
        report_fault("%s returned null", what);
        free(instance);
        return NULL;
    }
    instance->record = record;
    /* This copy is the reference for later record checks and the source of the dispatcher and
       event handler addresses, so it must be taken before anything is dispatched. */
    instance->recordAsMade = *instance->record;
    instance->object = instance->record->object;
    instance->process = instance->record->process;
    /* The callback can find the instance from here on. Requests made inside makeModule match no
       record and were answered with 0. */
    host->instances[host->count++] = instance;
    return instance;
}

/* Asks for pin 0, 1, 2 and so on until the module answers 0. Pins keep their position in the table
   even when unusable, because status events and requests name them by that index. */
static void readPins(Instance* instance) {
    Pin* pins = calloc(MAX_PINS, sizeof *pins);
    int n = 0;
    char what[128];
    for (; n < MAX_PINS; ++n) {
        /* Zeroed before each question, so that fields a module leaves unset read as 0 and a write
           made along with the final answer of 0 can be seen. */
        memset(instance->pinRecord, 0, sizeof *instance->pinRecord);
        snprintf(what, sizeof what, "%s: pin properties of pin %d", instance->name, n);
        const int32_t r = instance_dispatch(instance, what, OP_PIN_PROPERTIES, n, 0, instance->pinRecord, 0.0f, false);
        if (r == 0) {
            if (!guarded_all_zero(instance->pinRecord, sizeof *instance->pinRecord))
                report_fault("%s returned 0 past the last pin but wrote the record", what);
            break;
        }
        /* A wrong nonzero answer is reported, but the pin is still kept and the loop goes on. */
        if (r != 1) report_fault("%s returned %d, not 1", what, (int)r);
        Pin* p = &pins[n];
        /* Copied by value because the same guarded record is filled again for the next pin. */
        p->declared = *instance->pinRecord;
        const int d = p->declared.direction, t = p->declared.datatype;
        p->usable = (d == DIR_IN || d == DIR_OUT || d == DIR_PARAMETER) &&
                    (t == TYPE_LIST || t == TYPE_AUDIO || t == TYPE_INTEGER) && p->declared.member != NULL;
        if (!p->usable)
            report_fault("%s: direction %d, datatype %d, member %p: the loader cannot drive it", what, d, t,
                         p->declared.member);
    }
    if (n == MAX_PINS) report_fault("%s: pin properties answer for %d indices", instance->name, MAX_PINS);
    instance->pins = pins;
    instance->pinCount = n;
}

/* The two guarded records come first, since reading the pins needs one of them. Sample rate and
   block size are sent before the pins are asked for, and the buffers depend on the finished pin
   table. A module that declares no pins makes this return false. */
bool instance_prepare(Instance* instance) {
    Host* host = instance->host;
    char what[128], label[160];
    instance->pinRecord = guarded_alloc(sizeof(PinProperties), "the pin-properties record");
    instance->event = guarded_alloc(sizeof(Event), "the event record");
    snprintf(what, sizeof what, "%s: set sample rate", instance->name);
    instance_dispatch(instance, what, OP_SAMPLE_RATE, 0, 0, NULL, host->rate, false);
    snprintf(what, sizeof what, "%s: set block size", instance->name);
    instance_dispatch(instance, what, OP_BLOCK_SIZE, 0, host->block, NULL, 0.0f, false);
    readPins(instance);
    for (int k = 0; k < instance->pinCount; ++k) {
        Pin* p = &instance->pins[k];
        if (!p->usable) continue;
        if (isAudio(p)) {
            snprintf(label, sizeof label, "the buffer of %s:%s", instance->name, pinName(p));
            p->buffer = guarded_alloc((size_t)host->block * sizeof(float), label);
            /* A parameter's buffer is the module's own scratch space, as an output is. */
            watched_add(p->buffer, host->block, instance, label, p->declared.direction != DIR_IN);
            *(float**)p->declared.member = p->buffer;
        }
        /* Gives audio and list inputs a one-segment plan from clock 0, so they have a value even
           if instance_set_plan is not called. Links get no plan; their value comes from a wire or
           stays 0. */
        if (isInput(p) && !isLink(p)) {
            p->plan[0] = (Segment){.start = 0, .value = inputs_default(p->declared.defaultText, isAudio(p))};
            p->segments = 1;
        }
        if (isLink(p) && isInput(p)) *(int32_t*)p->declared.member = 0;  /* unwired until a wire */
    }
    return instance->pinCount > 0;
}

/* Gives the first match when names repeat. Pins without a name compare as the empty string. */
int instance_pin(const Instance* instance, const char* name) {
    for (int k = 0; k < instance->pinCount; ++k)
        if (strcmp(pinName(&instance->pins[k]), name) == 0) return k;
    return -1;
}

/* Accepts only a link output to a link input of another instance. An input takes one source, and
   an output feeds at most MAX_DOWNSTREAM inputs; a refused wire changes nothing. Both indices must
   already be valid, for instance from instance_pin. */
bool instance_wire(Instance* from, int fromPin, Instance* to, int toPin) {
    Pin* source = &from->pins[fromPin];
    Pin* target = &to->pins[toPin];
    if (!isLink(source) || source->declared.direction != DIR_OUT || !isLink(target) || !isInput(target) ||
        target->wired || source->downstreamCount == MAX_DOWNSTREAM || from == to)
        return false;
    /* `wired` turns off the pin's own plan, while `connected` is what the module is told when it
       asks about the pin. */
    target->wired = target->connected = true;
    target->segments = 0;
    source->downstream[source->downstreamCount].instance = to;
    source->downstream[source->downstreamCount++].pin = toPin;
    return true;
}

/* The caller must keep `count` within MAX_SEGMENTS, as the copy does not check it. Meant to be
   called before the first block: resetting the cursor makes the segments' statuses go out from the
   beginning. */
void instance_set_plan(Instance* instance, int pin, const Segment* segments, int count) {
    Pin* p = &instance->pins[pin];
    memcpy(p->plan, segments, (size_t)count * sizeof *segments);
    p->segments = count;
    p->cursor = 0;
}

void instance_open(Instance* instance) {
    /* Rendering asks for this twice, once for the whole host and again per instance; the flag
       turns the second into a no-op. */
    if (instance->opened) return;
    instance->opened = true;
    char what[96];
    snprintf(what, sizeof what, "%s: open", instance->name);
    instance_dispatch(instance, what, OP_OPEN, 0, 0, NULL, 0.0f, false);
}

void instance_close(Instance* instance) {
    if (instance->closed) return;
    char what[96];
    snprintf(what, sizeof what, "%s: close", instance->name);
    const int32_t r = instance_dispatch(instance, what, OP_CLOSE, 0, 0, NULL, 0.0f, false);
    /* Set after the call, so requests the module makes while closing are still answered. */
    instance->closed = true;
    if (r != 1) report_fault("%s returned %d, not 1", what, (int)r);
}

/* ---- rendering ---- */

/* A list value becomes the 16-bit member, saturated, NaN as 0. */
static int16_t toListValue(float v) {
    /* NaN is the one value unequal to itself. It has to be caught before the cast, whose result
       would be undefined. */
    if (!(v == v)) return 0;
    /* Clamped while still a float, then cut toward zero: 40000 becomes 32767 and -1.7 becomes -1. */
    return (int16_t)(v < -32768.0f ? -32768.0f : v > 32767.0f ? 32767.0f : v);
}

/* Queues the first status of the usable inputs, once per instance. Priority 0 puts them ahead of
   other events at the same clock, and queueing in pin order gives them rising sequence numbers. */
static void queueInitialStatuses(Instance* instance, int64_t start) {
    instance->started = true;
    for (int k = 0; k < instance->pinCount; ++k) {
        Pin* p = &instance->pins[k];
        if (!isInput(p) || !p->usable) continue;
        Pending e = {{start, 0, 0}, k, STATUS_ONE_OFF, 0.0f, false, false, 0};
        /* An unwired link input gets its status together with a 0 in its member. A wired one gets
           the status alone, and its value follows from the source. */
        if (isLink(p) && !p->wired) e.writeLink = true;  /* value 0: nothing links it */
        if (!p->wired && !isLink(p)) {
            /* Without a segment in force at this clock there is nothing to announce yet;
               fillOwnInputs sends the status when the first segment is reached. */
            if (p->segments == 0 || p->plan[0].start > start) continue;
            e.status = p->plan[0].streaming ? STATUS_STREAMING : STATUS_ONE_OFF;
            e.listValue = p->plan[0].value;
            e.writeList = isList(p);
            /* Segment 0 has now been announced, so fillOwnInputs continues with segment 1 and does
               not send it twice. */
            p->cursor = 1;
        }
        queue(instance, e);
    }
}

/* Queues a status for each segment that begins before the block ends, then writes the block's
   audio. The cursor keeps its place between blocks: for clocks 128 to 191, a segment at 150 is
   queued now and one at 192 waits for the next block. */
static void fillOwnInputs(Instance* instance, int64_t start, int32_t count) {
    const int64_t end = start + count;
    for (int k = 0; k < instance->pinCount; ++k) {
        Pin* p = &instance->pins[k];
        if (!isInput(p) || !p->usable || p->wired) continue;
        for (; p->cursor < p->segments && p->plan[p->cursor].start < end; ++p->cursor) {
            const Segment* s = &p->plan[p->cursor];
            /* A segment that began before this block is announced at the block start, as an event
               cannot go back in time. */
            queue(instance, (Pending){{s->start > start ? s->start : start, 1, 0}, k,
                                      s->streaming ? STATUS_STREAMING : STATUS_ONE_OFF, s->value, isList(p), false, 0});
        }
        /* The whole block is filled before any process call, so a value change sits at its exact
           sample no matter how events split the block. */
        if (p->buffer != NULL) inputs_fill(p->plan, p->segments, start, count, p->buffer);
    }
}

/* The events due before `end` in delivery order; a late one goes out at `start`. */
static void takeDue(Instance* instance, int64_t start, int64_t end) {
    pending_take_due(instance->pending, &instance->pendingCount, instance->due, &instance->dueCount, sizeof(Pending),
                     start, end);
}

/* Wakes the module, then writes the pin's member before the event goes out, so the handler already
   reads the new value. The caller must have set instance->clock to the event's clock. */
static void deliver(Instance* instance, const Pending* p) {
    instance->sleeping = false;
    Pin* pin = &instance->pins[p->pin];
    if (p->writeList) *(int16_t*)pin->declared.member = toListValue(p->listValue);
    if (p->writeLink) *(int32_t*)pin->declared.member = p->linkValue;
    /* A status event carries the pin index in its pointer field and the low 32 bits of the clock. */
    const Event e = {(int32_t)(uint32_t)instance->clock, EVENT_PIN_STATUS, p->status, 0, (void*)(intptr_t)p->pin, NULL};
    char what[160];
    snprintf(what, sizeof what, "%s: status %d of pin %d (%s) at clock %lld", instance->name, p->status, p->pin,
             pinName(pin), (long long)instance->clock);
    instance_event(instance, what, &e, false);
}

/* The process routine over [*pos, to), or the held outputs while asleep. */
static void stretch(Instance* instance, int64_t start, int32_t* pos, int32_t to) {
    /* Events that share a clock leave an empty range between them, and the process routine is not
       called with a count of 0. */
    if (to <= *pos) return;
    instance->clock = start + *pos;
    if (!instance->sleeping) {
        callProcess(instance, *pos, to - *pos);
    } else {
        /* A sleeping module writes nothing, so the host repeats each output's last sample over the
           range. Otherwise the buffer would still show the previous block. */
        for (int k = 0; k < instance->pinCount; ++k) {
            Pin* p = &instance->pins[k];
            if (pin_is_audio_output(p))
                for (int32_t s = *pos; s < to; ++s) p->buffer[s] = p->held;
        }
    }
    for (int k = 0; k < instance->pinCount; ++k)
        if (pin_is_audio_output(&instance->pins[k])) instance->pins[k].held = instance->pins[k].buffer[to - 1];
    *pos = to;
}

/* Runs one instance over one block. Statuses are queued first, then the due ones are taken, then
   process calls and deliveries alternate. `count` must be at least 1 and at most the host's block
   size. */
static void renderBlock(Instance* instance, int64_t start, int32_t count, bool ignoredCalls) {
    instance_open(instance);
    if (!instance->started) queueInitialStatuses(instance, start);
    fillOwnInputs(instance, start, count);
    /* Every audio pin's buffer address into its member before each block, as the host does. */
    for (int k = 0; k < instance->pinCount; ++k)
        if (instance->pins[k].buffer != NULL) *(float**)instance->pins[k].declared.member = instance->pins[k].buffer;
    takeDue(instance, start, start + count);
    /* Set before the ignored calls and the first delivery, since the events they send and the
       clock requests they may cause use these values. */
    instance->clock = instance->blockStart = start;
    if (ignoredCalls) instance_ignored_calls(instance);
    int32_t pos = 0;
    /* With start 1000, count 64 and events at 1010, 1010 and 1040, the process calls are (0, 10),
       (10, 30) and (40, 24), with both events at 1010 delivered between the first two. */
    for (int k = 0; k < instance->dueCount; ++k) {
        const Pending* p = &instance->due[k];
        stretch(instance, start, &pos, (int32_t)(p->key.clock - start));
        /* stretch leaves the clock at the beginning of the range it processed, or untouched when
           the range was empty, so it is moved to the event here. */
        instance->clock = p->key.clock;
        deliver(instance, p);
    }
    stretch(instance, start, &pos, count);
    /* Modules that hold their output read the last block's last sample at block - 1. */
    const int32_t block = instance->host->block;
    /* After a short block of 20 samples with a block size of 64, sample 19 is copied to position
       63. */
    if (count < block)
        for (int k = 0; k < instance->pinCount; ++k)
            if (pin_is_audio_output(&instance->pins[k])) instance->pins[k].buffer[block - 1] = instance->pins[k].buffer[count - 1];
    instance->clock = start + count;
}

int host_outputs(const Host* host) {
    int n = 0;
    for (int i = 0; i < host->count; ++i)
        for (int k = 0; k < host->instances[i]->pinCount; ++k) n += pin_is_audio_output(&host->instances[i]->pins[k]);
    return n;
}

/* Opens the whole host before the first instance renders, so a status sent during one module's
   open waits in the queue of its receiver. The host clock moves on after the last instance, which
   gives them the same start clock. */
void host_render_block(Host* host, int32_t count, bool ignoredCalls) {
    /* modhost's log begins with the first block: what a module asks at open is not in it. */
    FILE* log = host->log;
    host->log = NULL;
    for (int i = 0; i < host->count; ++i) instance_open(host->instances[i]);
    host->log = log;
    for (int i = 0; i < host->count; ++i) renderBlock(host->instances[i], host->clock, count, ignoredCalls);
    host->clock += count;
}

/* Needs a prepared instance, as it uses the guarded records and the pin count. The calls go out
   with `mustIgnore`, so besides the answers checked here, requests and member changes are reported
   by the watched call. */
void instance_ignored_calls(Instance* instance) {
    static const int32_t opcodes[] = {4, 5, 9, 10, 11, 14, 15, 99, 1000, -1};
    static const int32_t types[] = {1, 2, 3, 7, -1};
    char what[160];
    const int n = instance->pinCount;
    for (size_t k = 0; k < sizeof opcodes / sizeof *opcodes; ++k) {
        snprintf(what, sizeof what, "%s: unknown opcode %d", instance->name, (int)opcodes[k]);
        /* Arguments a careless module might take for a pin index and a record to fill. */
        memset(instance->pinRecord, 0, sizeof *instance->pinRecord);
        const int32_t r = instance_dispatch(instance, what, opcodes[k], 0, 1, instance->pinRecord, 1.0f, true);
        if (r != 0) report_fault("%s returned %d, not 0", what, (int)r);
        if (!guarded_all_zero(instance->pinRecord, sizeof *instance->pinRecord)) report_fault("%s wrote the record it was given", what);
    }
    /* Tries the first index past the end, its neighbour, a distant one and a negative one; with 5
       pins these are 5, 6, 1005 and -1. */
    const int32_t past[] = {n, n + 1, n + 1000, -1};
    for (size_t k = 0; k < sizeof past / sizeof *past; ++k) {
        memset(instance->pinRecord, 0, sizeof *instance->pinRecord);
        snprintf(what, sizeof what, "%s: pin properties of pin %d (of %d)", instance->name, (int)past[k], n);
        const int32_t r = instance_dispatch(instance, what, OP_PIN_PROPERTIES, past[k], 0, instance->pinRecord, 0.0f, true);
        if (r != 0) report_fault("%s returned %d, not 0", what, (int)r);
        if (!guarded_all_zero(instance->pinRecord, sizeof *instance->pinRecord)) report_fault("%s wrote the record", what);
    }
    const int32_t clock = (int32_t)(uint32_t)instance->clock;
    for (size_t k = 0; k < sizeof types / sizeof *types; ++k) {
        snprintf(what, sizeof what, "%s: an event of type %d", instance->name, (int)types[k]);
        /* Apart from its type this resembles a status event for pin 0, so a handler that does not
           look at the type would act on it and be noticed. */
        const Event e = {clock, types[k], STATUS_STREAMING, 1, (void*)0, NULL};
        instance_event(instance, what, &e, true);
    }
    /* The extremes catch handlers that compare the index as signed only or do arithmetic on it
       before the range check. */
    const int32_t outside[] = {n, n + 1, n + 4096, -1, INT32_MIN, INT32_MAX};
    for (size_t k = 0; k < sizeof outside / sizeof *outside; ++k) {
        snprintf(what, sizeof what, "%s: a status event for pin %d (of %d)", instance->name, (int)outside[k], n);
        const Event e = {clock, EVENT_PIN_STATUS, STATUS_STREAMING, 0, (void*)(intptr_t)outside[k], NULL};
        instance_event(instance, what, &e, true);
    }
}

/* Ends the host's life: modules are closed first, then the loader's memory is released. The host's
   log stays open, as it belongs to the caller. */
void host_end(Host* host) {
    /* Every instance closed before any is freed: each close is watched over all buffers. */
    for (int i = 0; i < host->count; ++i) instance_close(host->instances[i]);
    for (int i = 0; i < host->count; ++i) {
        Instance* instance = host->instances[i];
        for (int k = 0; k < instance->pinCount; ++k) {
            /* Taken off the watch list before being freed, so no later comparison reads released
               memory. */
            watched_remove(instance->pins[k].buffer);
            guarded_free(instance->pins[k].buffer);
        }
        free(instance->pins);
        guarded_free(instance->pinRecord);
        guarded_free(instance->event);
        free(instance);
    }
    host->count = 0;
    /* Shared tables go last, because modules hold pointers into them until they are closed. */
    while (host->shared != NULL) {
        SharedBlock* b = host->shared;
        host->shared = b->next;
        guarded_free(b->data);
        free(b->name);
        free(b);
    }
    /* Another host may have been initialised since; its callback must keep working. */
    if (activeHost == host) activeHost = NULL;
}
