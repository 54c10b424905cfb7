// One module instance driven as the host does it: created through makeModule, given its rate
// and block size, opened, its pins collected, one buffer per audio pin, its inputs' status
// changes delivered as events at their sample clocks, and its process function called once
// per stretch between events.
#ifndef HOST_INSTANCE_H
#define HOST_INSTANCE_H

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/library.h"
#include "host/log_event.h"
#include "host/pin_info.h"
#include "host/pin_text.h"
#include "host/process_meter.h"
#include "frame/module_traits.h"
#include "host/signal.h"
#include "kit/se_abi.h"
#include "kit/sem/sem_abi.h"

namespace host {

// Reads the pin table of a module record through dispatch opcode 6, and each pin's traits
// and description through our own opcodes.
std::vector<PinInfo> readPinTable(SEModuleRecord* record);

// One of the module's own questions: our traits opcode, an index, a record the host cleared;
// nonzero when the module filled it. Through the version-2 dispatcher or the version-3
// processor's describe face.
using DescribeQuestion = intptr_t (*)(void* context, int32_t opcode, int32_t index, void* record);
// Each pin's traits and description into `pins`.
void readPinTraits(std::vector<PinInfo>& pins, DescribeQuestion ask, void* context);

// What a module declares of itself; `declared` is false when it answers nothing.
struct ModuleTraits {
    bool declared = false;
    frame::ModuleClass moduleClass = frame::ModuleClass::Undeclared;
    std::vector<std::string> flushedTails;
    std::string flushedBy;
};
ModuleTraits readModuleTraits(SEModuleRecord* record);
ModuleTraits readModuleTraits(DescribeQuestion ask, void* context);

class Instance;
class SemModule;

// Told of every call the host makes into a module's own code while rendering (process calls,
// input-status deliveries, resume notifications), so that a tool can watch what the module
// does in them: the validator's real-time check. What the module asks of the host inside such
// a call (a status transmission, a sleep request) is the host's own work, bracketed by
// hostBegins / hostEnds. Open and destruction are not reported: they may allocate.
class CallObserver {
public:
    // ProcessWithStatus: a version-3 process call that carries the status change of `pin`
    // among its events (that interface changes statuses inside its calls).
    enum class Call { Process, Status, Resume, ProcessWithStatus };
    virtual ~CallObserver() = default;
    // `pin`: the input whose status is delivered (Status), the resume index (Resume), or -1;
    // `status` the status delivered; `offset` and `count` the stretch of a process call.
    virtual void moduleBegins(const Instance& instance, Call call, int pin, int status,
                              int32_t offset, int32_t count) = 0;
    virtual void moduleEnds() = 0;
    virtual void hostBegins() = 0;
    virtual void hostEnds() = 0;
};

// The observer of every instance of the process; null (the default) for none. Set it while no
// instance renders on another thread.
void setCallObserver(CallObserver* observer);

// What the link inputs of a new instance start with: the host's table provider (wired, the
// default), or nothing (unwired: the pin reads 0 and counts as not connected). A wire from
// another instance's link output (wireFrom) replaces either, until the instance opens.
enum class LinkMode { TableProvider, Unwired };

// Links: a link output carries a pointer-sized value. Its module writes the value into the
// pin's member and transmits a status on the pin (also from open). The host then copies the
// value into each wired link input's member and delivers that input's status change at the
// same clock, before the receiver's next process call; a later transmission is delivered the
// same way, and a removed source delivers 0. The host's table provider reaches link inputs by
// the same path: its value arrives with the input's first status change, at clock 0.
class Instance {
public:
    // type 1 is the audio Module; type 2 the GUI object (only created and destroyed). The
    // instance is made, given its rate and block size and asked for its pins here; it opens
    // at open(), which Patch calls for every module before the first block, once the wiring
    // is known (a module asks at open whether its link inputs are connected).
    Instance(Host& host, std::shared_ptr<Library> library, std::string name, float sampleRate,
             int32_t blockSize, LinkMode links = LinkMode::TableProvider);
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    // Dispatches open once; renderBlock and callProcess open an instance not yet open.
    void open();
    bool isOpen() const { return opened_; }
    // Opens the instance and delivers the initial status of every input at `clock` now,
    // without a process call: what the first block would deliver at its start. A host that
    // must not open modules on its audio thread calls it before the first block.
    void start(int64_t clock = 0);
    bool isStarted() const { return started_; }

    const std::string& name() const { return name_; }
    Library& library() { return *library_; }
    // The face the instance is driven through (its library's).
    Interface face() const { return library_->face(); }
    Host& host() { return host_; }
    // The version-2 record; null for an instance driven through version 3.
    SEModuleRecord* record() { return record_; }
    float sampleRate() const { return sampleRate_; }
    int32_t blockSize() const { return blockSize_; }

    const std::vector<PinInfo>& pins() const { return pins_; }
    const ModuleTraits& traits() const { return traits_; }
    // A pin by its name or "#INDEX"; throws host::Error naming the module and pin.
    int pinIndex(const std::string& nameOrIndex) const;
    std::vector<int> outputPins() const;

    // --- inputs (set before the first block; segments may be added for later clocks) ---
    void setInput(int pin, InputPlan plan);
    void addSegment(int pin, Segment segment);
    // The input follows `source`'s output: an audio input reads its buffer and follows the
    // statuses it transmits; a link input receives its value with each status (see above).
    void wireFrom(int pin, Instance& source, int sourcePin);
    // The wire into `pin` is gone (its source is removed): an audio input holds 0 from the
    // current clock, a link input receives 0; both with a status change, and the pin no
    // longer counts as connected.
    void unwire(int pin);
    // Before this instance goes away: every input wired from it is unwired, and `target`'s
    // entries are dropped from this instance's outputs (forgetDownstream).
    void unwireDownstream();
    void forgetDownstream(const Instance* target);
    // A link pin's value, written into its member now (and again at its first status change)
    // and whether it counts as connected. After open it changes the value the module reads,
    // not what the module learnt at open about the pin being wired.
    void setLink(int pin, intptr_t value, bool connected);
    // The link pin carries the host's table provider and counts as wired. Done for every
    // link pin at construction unless LinkMode::Unwired.
    void linkTableProvider(int pin);
    void scheduleResume(int64_t clock, int32_t index);

    // --- inputs fed from outside, such as a plug-in host's ports ---
    // The caller writes the input's samples into buffer(pin) before each block (an audio pin)
    // and reports the input's status changes; the instance neither plans nor fills it.
    void feedExternally(int pin);
    // An externally fed input's status from `clock` on; `value` is a list pin's list value
    // (written into its member), unused for audio pins. Before the first block (or start) it
    // is the status the input starts with, delivered in pin order with the other initial
    // statuses; later it goes out at `clock`, within the block that holds it.
    void reportStatus(int pin, int64_t clock, int status, float value = 0.0f);
    // Delivers every event due by `clock` now, with no process call: a status change carried
    // out between blocks.
    void deliverDue(int64_t clock);
    // Room for `count` more events per block than the instance keeps by default (an input
    // that may change at every sample of a block), so that rendering them allocates nothing.
    void reserveEvents(size_t count);

    void setNoSleep(bool noSleep) { noSleep_ = noSleep; }
    void setLog(std::vector<LogEvent>* log) { log_ = log; }
    // Times every process call from now on, and notes each new process function (request 22);
    // null stops it. The meter must outlive its use.
    void setMeter(ProcessMeter* meter) { meter_ = meter; }

    // Renders the block starting at absolute clock `start`, `count` samples (<= block size).
    void renderBlock(int64_t start, int32_t count);

    float* buffer(int pin) { return buffers_[static_cast<size_t>(pin)]; }
    bool sleeping() const { return sleeping_; }
    // Status last transmitted on an output pin (-1: none yet).
    int outputStatus(int pin) const { return outputStatus_[static_cast<size_t>(pin)]; }
    // The value last transmitted on a link output (0: none yet).
    intptr_t linkOutputValue(int pin) const { return linkOutput_[static_cast<size_t>(pin)]; }
    // The list value a list input holds now, as the module reads it.
    int listInputValue(int pin) const;

    // Raw access for benchmarks and the validator: call the process function directly.
    void callProcess(int32_t offset, int32_t count);

private:
    friend class SemModule;
    void callProcessWatched(int32_t offset, int32_t count);  // opens, observes, times
    struct Pending {
        int64_t clock;
        int priority;  // 0: an initial status, delivered first at its clock
        uint64_t seq;
        enum class Kind { Status, Resume } kind;
        int pin;
        int status;
        float listValue;
        bool writeList;
        bool writeLink = false;  // a link input: linkValue goes into its member first
        intptr_t linkValue = 0;
    };
    struct Downstream {
        Instance* instance;
        int pin;
    };

    static intptr_t SE_CDECL hostCallback(SEModuleRecord* record, int32_t request, intptr_t index,
                                 intptr_t value, void* pointer, float opt);
    intptr_t answer(int32_t request, intptr_t index, intptr_t value, void* pointer, float opt);
    int64_t widenClock(int32_t clock32) const;
    void queue(Pending p);
    void queueInitialStatuses(int64_t start);
    void fillOwnInputs(int64_t start, int32_t count);
    void takeDue(int64_t start, int64_t end);
    void deliver(const Pending& p, int32_t offset);
    void log(LogEvent::Kind kind, int64_t t, int pin = -1, int status = 0);
    void takeSleep();
    // Each audio output's held sample into [from, to); each output's sample at `at` noted as held.
    void holdOutputs(int32_t from, int32_t to);
    void noteLastOutputs(int32_t at);
    // An output's status (2 streaming, 1 static) or a link output's value, sent at clock t:
    // logged, and handed to every input wired to it.
    void transmitted(int pin, int64_t t, int status, bool link, intptr_t linkValue, bool reachesReceivers = true);

    // --- version 3 ---
    // The block as one process call with the block's events, as the version-3 host calls.
    void renderBlockSem(int64_t start, int32_t count);
    void processSem(int32_t count, const sem::MpEvent* events);
    void giveBuffers(int32_t offset);
    const sem::MpEvent* semEventsOf(bool graphStart);
    // What the processor asks of the host object (host/sem_module.h).
    int32_t semSetPin(int32_t time, int32_t pin, int32_t size, const void* data);
    int32_t semSetPinStreaming(int32_t time, int32_t pin, bool streaming);
    int32_t semSleep();
    int32_t semSharedMemory(const char16_t* name, void** ret, float rate, int32_t sizeBytes, int32_t* needInitialise);

    Host& host_;
    std::shared_ptr<Library> library_;
    std::string name_;
    float sampleRate_;
    int32_t blockSize_;
    SEModuleRecord* record_ = nullptr;
    std::vector<PinInfo> pins_;
    ModuleTraits traits_;
    std::vector<std::vector<float>> storage_;  // one buffer per audio pin, from a page boundary
    std::vector<float*> buffers_;              // what each audio pin's member points at
    std::vector<InputPlan> plans_;
    std::vector<size_t> planCursor_;           // next segment whose status is yet to go out
    std::vector<bool> wired_;
    std::vector<bool> external_;
    std::vector<int> externalStatus_;          // an external input's initial status ...
    std::vector<float> externalValue_;         // ... and list value
    std::vector<bool> connected_;
    std::vector<intptr_t> linkValue_;          // what a link input carries at its first status
    std::vector<int> outputStatus_;
    std::vector<intptr_t> linkOutput_;
    std::vector<float> heldOutput_;            // each output's last sample, held while asleep
    std::vector<std::vector<Downstream>> downstream_;
    // Events waiting for their block, and those of the block being rendered. Both keep the
    // room reserved at construction, so that rendering allocates nothing while a block holds
    // no more events than that.
    std::vector<Pending> pending_;
    std::vector<Pending> due_;
    uint64_t seq_ = 0;
    int64_t clock_ = 0;
    int64_t blockStart_ = 0;  // the clock at position 0 of the buffers (request 8)
    bool sleeping_ = false;  // asked to sleep, and taken: from the next block on
    bool resting_ = false;   // version 2: not called now, asleep since an earlier block, until an event
    bool noSleep_ = false;
    bool started_ = false;
    bool opened_ = false;
    std::vector<LogEvent>* log_ = nullptr;
    ProcessMeter* meter_ = nullptr;

    // --- version 3 ---
    std::unique_ptr<SemModule> sem_;
    struct SemEvent {
        int64_t clock;
        int pin;
        uint64_t seq;
        sem::MpEvent event;
    };
    std::vector<SemEvent> semEvents_;   // the block's events, sorted, then linked
    std::vector<float*> semBuffers_;    // what setBuffer last gave each audio pin
    std::vector<float> listValue_;      // each list input's current value
    std::vector<int8_t> semStreaming_;  // each output as the host records it (1 streaming)
    std::vector<int64_t> semStaticAt_;  // the clock of each output's last static report
    int64_t semCallStart_ = 0;          // the clock at the current call's first sample
    bool semGraphStarted_ = false;
};

}  // namespace host

#endif
