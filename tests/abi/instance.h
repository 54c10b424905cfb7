/* Module instances driven through their records only, by the rules modhost drives them by:
 * made, given the rate and block size, their pins read, a buffer per audio pin; opened in
 * the order they were made; then block by block in that order, every input's status at
 * clock 0 in pin order, later changes as events between process calls, the process routine
 * called once per stretch between events, a sleeping module not called and its outputs
 * holding their last sample, a link input receiving its source's value before its status.
 * Every call into a module goes through the thunk (abi_call.h) and is watched: no write into
 * a guard zone, into an input, into a record the loader keeps or outside the stretch of an
 * output. */
#ifndef ABI_INSTANCE_H
#define ABI_INSTANCE_H

#include <stdbool.h>
#include <stdint.h>
#include <stdio.h>

#include "abi_records.h"
#include "inputs.h"
#include "library.h"
#include "pending.h"

enum { MAX_INSTANCES = 8, MAX_DOWNSTREAM = 8, MAX_PENDING = 1024, MAX_PINS = 4096 };

struct Instance;

typedef struct {
    PinProperties declared;
    bool usable;     /* a known direction and type, and a member to write */
    float* buffer;   /* audio pins: one block, guarded and watched */
    Segment plan[MAX_SEGMENTS];
    int segments;
    int cursor;      /* next segment whose status is yet to go out */
    bool wired;      /* a link input fed by another instance's link output */
    bool connected;
    float held;      /* an output's last sample, held while the module sleeps */
    struct {
        struct Instance* instance;
        int pin;
    } downstream[MAX_DOWNSTREAM];
    int downstreamCount;
} Pin;

/* An audio output with its buffer: what the .f32 files hold, in module and pin order. */
static inline bool pin_is_audio_output(const Pin* p) {
    return p->declared.direction == DIR_OUT && p->declared.datatype == TYPE_AUDIO && p->buffer != NULL;
}

typedef struct {
    DeliveryKey key; /* priority 0: an initial status, delivered first at its clock */
    int pin;
    int status;
    float listValue;
    bool writeList;
    bool writeLink; /* linkValue goes into the member first */
    int32_t linkValue;
} Pending;

typedef struct Instance {
    struct Host* host;
    char name[64];
    Library* library;
    AudioRecord* record;
    AudioRecord recordAsMade;   /* the bytes makeModule returned */
    void* object;
    CodeAddress process;        /* read again at request 22 only */
    Pin* pins;
    int pinCount;
    PinProperties* pinRecord;   /* guarded: what the module fills */
    Event* event;               /* guarded: what the event handler reads */
    Pending pending[MAX_PENDING];
    int pendingCount;
    Pending due[MAX_PENDING];
    int dueCount;
    uint64_t seq;
    int64_t clock;
    int64_t blockStart;
    bool sleeping, started, opened, closed;
    int requests;               /* host requests answered, for calls that must make none */
    bool staleProcessReported;
} Instance;

typedef struct Host {
    float rate;
    int32_t block;
    Instance* instances[MAX_INSTANCES];
    int count;
    struct SharedBlock* shared;
    FILE* log; /* the event log as modhost writes it (JSON lines), or NULL */
    int64_t clock;
} Host;

/* The callback the loader gives every record it makes. */
HostCallback host_callback(void);
void host_init(Host* host, float rate, int32_t block, FILE* log);
/* Closes what is still open and frees every instance and shared block. */
void host_end(Host* host);

/* makeModule(0, 1): the record as returned (nothing dispatched yet). NULL after a fault. */
Instance* instance_make(Host* host, const char* name, Library* library);
/* Sample rate, block size, the pin table, buffers, each input at its default. -> false
 * after a fault that leaves it unusable. */
bool instance_prepare(Instance* instance);
/* The pin by name, or -1. */
int instance_pin(const Instance* instance, const char* name);
/* A link input fed by another instance's link output (before either opens). */
bool instance_wire(Instance* from, int fromPin, Instance* to, int toPin);
void instance_set_plan(Instance* instance, int pin, const Segment* segments, int count);
void instance_open(Instance* instance);
/* Dispatch opcode 1 (once: the object is gone after it); it must answer 1. */
void instance_close(Instance* instance);

/* The audio outputs of every instance. */
int host_outputs(const Host* host);
/* The next `count` samples (at most a block) through every instance in order. With
 * `ignoredCalls`, each instance first gets at the block's start the calls a module must
 * ignore (instance_ignored_calls). */
void host_render_block(Host* host, int32_t count, bool ignoredCalls);

/* The dispatcher, watched: nothing but a call's own effects. `mustIgnore`: the call must
 * change nothing the loader sees (no request, no member, no record byte, no buffer). */
int32_t instance_dispatch(Instance* instance, const char* what, int32_t opcode, int32_t index,
                          int32_t value, void* pointer, float opt, bool mustIgnore);
/* The event handler with `event`, watched the same way. */
void instance_event(Instance* instance, const char* what, const Event* event, bool mustIgnore);
/* Unknown opcodes, pin properties past the last pin, events of other types, status events
 * naming pins outside the pins: each must answer 0 and change nothing. */
void instance_ignored_calls(Instance* instance);

#endif
