/* Module instances driven through the version-3 interface only, as the host drives them:
 * created by the factory (IMpFactory2, createInstance2, IMpPlugin2), given a host object whose
 * setHost face (IGmpiHost) is another address than its IMpHost face, opened, a buffer per
 * audio pin by setBuffer; then one process call per block with the block's events (graph start
 * and every input's initial event at time 0 of the first call, each later change in the block
 * it falls in), a module that asked to sleep not called from the next block on until an event
 * comes (its buffers left as they are), a link output's value (setPin) delivered to the link
 * inputs wired to it as a pin-set event; released at the end. Every call into a module goes
 * through the thunk (sem_call.h) and is watched: no write into a guard zone, an input, another
 * module's buffer, the event list or an output outside the call's samples; every output given
 * a state at time 0 of the first call; a static output holding one constant; sleep asked only
 * after a whole call of constant outputs; host calls only where the interface allows them. */
#ifndef SEM_INSTANCE_H
#define SEM_INSTANCE_H

#include <stdbool.h>
#include <stdint.h>
#include <stdio.h>

#include "library.h"
#include "sem_records.h"
#include "tests/abi/inputs.h"
#include "tests/abi/pending.h"

enum { MAX_INSTANCES = 8, MAX_DOWNSTREAM = 8, MAX_PENDING = 1024, MAX_STATE_CHANGES = 16, MAX_BLOCK_EVENTS = 2048 };

struct Instance;

typedef struct {
    DeliveryKey key; /* priority 0: an input's initial event, ahead of anything else at its clock */
    int pin;
    int type;      /* EVENT_STREAMING_START, _STOP or EVENT_PIN_SET */
    int32_t size;  /* a pin set's bytes */
    int64_t value; /* a pin set's value */
} Pending;

typedef struct {
    int32_t time;
    bool streaming;
} StateChange;

typedef struct {
    DescribedPin declared;
    bool audio;
    float* buffer;   /* audio pins: one block, guarded and watched */
    int32_t offset;  /* the address last given is buffer + offset */
    /* inputs */
    Segment plan[MAX_SEGMENTS];
    int segments;
    int cursor;      /* next segment whose event is yet to go out */
    bool wired;      /* a link input fed by another instance's link output */
    bool streamingIn;   /* an audio input's state as last sent */
    int64_t valueIn;    /* a non-audio input's value as last sent */
    /* outputs, as the host records them */
    int state;       /* -1 none yet, 0 static, 1 streaming */
    StateChange changes[MAX_STATE_CHANGES]; /* in the call being watched */
    int changeCount;
    bool firstState; /* a state at time 0 of the first call */
    float lastSample; /* at the end of the previous call */
    struct {
        struct Instance* instance;
        int pin;
    } downstream[MAX_DOWNSTREAM];
    int downstreamCount;
} Pin;

/* What the module is being called for: which host calls it may make. */
typedef enum { PHASE_NONE, PHASE_SET_HOST, PHASE_OPEN, PHASE_SET_BUFFER, PHASE_PROCESS, PHASE_EARLY_PROCESS, PHASE_OTHER } Phase;

/* One face of the host object: the address of its table, then the instance behind it. */
typedef struct {
    CodeAddress const* table;
    struct Instance* owner;
} Face;

typedef struct Instance {
    Face hostFace; /* IMpHost (and IMpUnknown) */
    Face gmpiFace; /* IGmpiHost: what setHost receives */
    uint32_t magic;
    struct Host* host;
    char name[64];
    int number;
    Library* library;
    void* plugin;  /* IMpPlugin2, the one reference the host keeps */
    Pin* pins;
    int pinCount;
    Pending pending[MAX_PENDING];
    int pendingCount;
    Pending due[MAX_PENDING];
    int dueCount;
    uint64_t seq;
    MpEvent* events;      /* guarded: the list of the call being made */
    MpEvent* eventsCopy;  /* what it held before the call */
    int eventCount;
    unsigned char* decoy; /* guarded: what a pin-set's extraData points at, and setBuffer's refused buffers */
    size_t decoyBytes;
    int64_t clock;        /* the sample clock at the start of the current call */
    int32_t callCount;    /* the current call's samples */
    Phase phase;
    bool opened, started, graphStarted, firstCall, released, askedHost;
    bool sleeping;        /* asked to sleep, and taken: from the next block on */
    bool resting;         /* not called in this block until an event comes */
    bool sleepAsked;      /* in the call being watched */
    int hostReferences;   /* taken by the module on the host object, less those it released */
} Instance;

typedef struct SharedTable {
    struct SharedTable* next;
    wchar_t* name;
    float rateKey;
    int32_t bytes;
    float* data;
} SharedTable;

typedef struct Host {
    float rate;
    int32_t block;
    Instance* instances[MAX_INSTANCES];
    int count;
    SharedTable* shared;
    FILE* log; /* the event log as modhost writes it (JSON lines), or NULL */
    int64_t clock;
    bool ignoredEvents; /* each call's list carries the events a module must ignore */
} Host;

void host_init(Host* host, float rate, int32_t block, FILE* log);
/* Releases every instance and frees every shared table. */
void host_end(Host* host);

/* The factory, its processor, IMpPlugin2, setHost: NULL after a fault that leaves nothing to
 * drive. The checks of the interfaces asked for and refused are made on the way. */
Instance* instance_make(Host* host, const char* name, Library* library);
/* The pin by name, or -1. */
int instance_pin(const Instance* instance, const char* name);
/* A link input fed by another instance's link output (before either opens). */
bool instance_wire(Instance* from, int fromPin, Instance* to, int toPin);
void instance_set_plan(Instance* instance, int pin, const Segment* segments, int count);
/* open(), then setBuffer for every audio pin in pin order; each must answer 0. */
void instance_open(Instance* instance);
/* Every reference released; the last release must answer 0, and the module must have released
 * every reference it took on the host object. */
void instance_release(Instance* instance);

/* process(count, events) before open, with graph start and without: nothing may happen (no
 * host call, no crash). */
void instance_process_early(Instance* instance, int32_t count);
/* setBuffer for every pin that has no buffer (non-audio pins, indices outside the pins):
 * each must answer -1, and the module must never write what it was given. */
void instance_refused_buffers(Instance* instance);

/* The audio outputs of every instance. */
int host_outputs(const Host* host);
/* The next `count` samples (at most a block) through every instance in order. `split` > 0
 * renders each block as two calls, the second from sample `split` with every address advanced
 * to it by setBuffer, as the host renders a block that does not line up with its audio
 * device's. `outside`: the first called instance's list also carries events at times outside
 * the call (bad input, which must do no harm). */
void host_render_block(Host* host, int32_t count, int32_t split, bool outside);

/* An audio output with its buffer: what the .f32 files hold, in module and pin order. */
static inline bool pin_is_audio_output(const Pin* p) { return p->declared.direction == DIR_OUT && p->audio; }

#endif
