/*
 * Runs one module of the shared host as an LV2 plug-in. Creation builds the module, activation
 * hands it the starting values and opens it, and each run then sets the inputs block by block,
 * renders, and copies the outputs before the gate and the dry signal are applied. A list change
 * marked for the worker takes another path: run schedules a job and plays without the module until
 * work reports it done. Building, starting, destroying and worker deliveries hold the shared
 * host's lock, while run takes none and meets the worker only through an atomic flag.
 */
#include "lv2/plugin.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <string>

#include "host/sample_rate.h"
#include "lv2/insert_ports.h"
#include "lv2/keyboard_pitch.h"

namespace bridge {

using Kind = host::ExternalInputs::Kind;

namespace {

// The Gate's fades: 2 ms, to the nearest sample.
constexpr double kFadeSeconds = 0.002;
// A dry level below -120 dB adds nothing (nor makes denormal samples of a tiny one typed).
constexpr float kInaudibleDryGain = 1e-6f;

}  // namespace

Plugin* Plugin::create(const char* deliverable, double rate, const char* bundlePath,
                       const LV2_Feature* const* features) {
    const HostFeatures hostFeatures = readFeatures(features);
    if (const auto fault = host::sampleRateFault(rate)) {
        logError(hostFeatures, "%s: %s\n", deliverable, fault->c_str());
        return nullptr;
    }
    if (bundlePath == nullptr) return nullptr;
    try {
        std::shared_ptr<SharedHost> shared = SharedHost::acquire();
        // The constructor runs under this lock, so neither it nor makeModule may take it again:
        // std::mutex is not recursive. Declared after shared, the guard unlocks before that
        // reference is dropped.
        std::lock_guard<std::mutex> hold(shared->lock());
        const Deliverable& d = shared->deliverable(bundlePath, deliverable);
        return new Plugin(shared, d, static_cast<float>(rate), hostFeatures);
    } catch (const std::exception& e) {
        // The exception must not reach the host through LV2's C interface; a null result tells it
        // that instantiation failed.
        logError(hostFeatures, "%s: %s\n", deliverable, e.what());
        return nullptr;
    }
}

Plugin::Plugin(std::shared_ptr<SharedHost> shared, const Deliverable& deliverable, float rate,
               const HostFeatures& features)
    : shared_(std::move(shared)),
      deliverable_(deliverable),
      layout_(deliverable.layout),
      rate_(rate),
      blockSize_(features.blockLength > 0 ? features.blockLength : kDefaultBlock),
      features_(features),
      ports_(deliverable.layout.ports.size(), nullptr),
      delivered_(deliverable.layout.inputs.size(), 0.0f),
      controlValues_(deliverable.layout.inputs.size()),
      reaches_(deliverable.layout.inputs.size()),
      fade_(static_cast<int32_t>(std::lround(kFadeSeconds * rate))) {
    // Room for one change per sample of a block, the most playNotes can record, so its push_back
    // does not allocate inside run().
    gateChanges_.reserve(static_cast<size_t>(blockSize_));
    if (layout_.insert.present()) dry_.resize(static_cast<size_t>(blockSize_));
    // Worked out once, as the rate is fixed for the plug-in's life. A route that declares no reach
    // keeps an empty entry, which constantOf takes as no limit.
    for (size_t r = 0; r < layout_.inputs.size(); ++r)
        if (const auto& declared = layout_.inputs[r].delayReach) reaches_[r] = host::reachesAt(*declared, rate_);
    makeModule();
}

Plugin::~Plugin() {
    std::lock_guard<std::mutex> hold(shared_->lock());
    // The inputs were built on the instance, so they go first.
    inputs_.reset();
    instance_.reset();
}

// The caller holds the shared lock. The old module is gone before the new one is built, so if
// building throws, both pointers may be left null and run() must stay off them; active_ sees to
// that.
void Plugin::makeModule() {
    inputs_.reset();
    instance_.reset();
    instance_ = std::make_unique<host::Instance>(shared_->host(), deliverable_.library,
                                                 deliverable_.library->name(), rate_, blockSize_);
    inputs_ = std::make_unique<host::ExternalInputs>(*instance_);
    for (const Route& r : layout_.inputs) inputs_->add(r.pin, r.kind);
    const Instrument& keys = layout_.instrument;
    // playNotes moves the pitch inside a block, so this pin alone is opened to steps.
    if (keys.present()) inputs_->allowSteps(layout_.inputs[static_cast<size_t>(keys.pitchRoute)].pin);
}

void Plugin::connect(uint32_t port, void* data) {
    if (port >= ports_.size()) return;
    // The MIDI port carries an atom sequence, not floats, so it is kept apart and its entry in
    // ports_ stays null.
    if (static_cast<int>(port) == layout_.instrument.midiPort) midiIn_ = static_cast<const LV2_Atom_Sequence*>(data);
    else ports_[port] = static_cast<float*>(data);
}

float Plugin::controlValue(const Port& port) const {
    const float* p = ports_[port.index];
    const double v = p != nullptr ? static_cast<double>(*p) : port.defaultValue;
    // Tested before the clamp, which would let NaN through because its comparisons with the limits
    // are both false.
    if (std::isnan(v)) return static_cast<float>(port.defaultValue);
    return static_cast<float>(std::clamp(v, port.minimum, port.maximum));
}

float Plugin::listValue(const Route& route) const {
    // A host may send a list value between two entries: 1.7 selects entry 2. Whole numbers also
    // let handOverToWorker compare values exactly.
    return std::round(controlValue(layout_.ports[static_cast<size_t>(route.control)]));
}

double Plugin::panelValue(const Port& port) const { return typedValueOf(controlValue(port)); }

// Panel units: the module computes with a tenth of the control's value, taken as modhost
// takes the same number typed (control_value.h).
float Plugin::constantOf(size_t route) {
    const Port& control = layout_.ports[static_cast<size_t>(layout_.inputs[route].control)];
    const float value = controlValue(control);
    const float sample = controlValues_[route].sampleValue(value);
    return reaches_[route].empty() ? sample : heldToReach(route, sample, value);
}

// Limits a value to what the module reaches in the unit now selected; reaches for other list
// values are passed over. The used port then reports the control as set, or the panel limit that
// replaced it.
float Plugin::heldToReach(size_t route, float sampleValue, float control) {
    const Route& r = layout_.inputs[route];
    const auto unit = static_cast<int>(listValue(layout_.inputs[static_cast<size_t>(r.unitRoute)]));
    float shown = control;
    for (const host::Reach& reach : reaches_[route]) {
        if (reach.listValue != unit) continue;
        const host::Held held = host::holdToReach(sampleValue, reach);
        if (held.held) shown = static_cast<float>(held.value == reach.highest ? reach.highestPanel : reach.lowestPanel);
        sampleValue = held.value;
    }
    if (float* used = ports_[static_cast<size_t>(r.usedPort)]) *used = shown;
    return sampleValue;
}

void Plugin::activate() {
    try {
        std::lock_guard<std::mutex> hold(shared_->lock());
        // A module that has already been started is replaced by a new one, so a second activation
        // does not carry on from the first one's state.
        if (started_) makeModule();
        for (size_t r = 0; r < layout_.inputs.size(); ++r) {
            const Route& route = layout_.inputs[r];
            if (route.kind == Kind::Sum) inputs_->setSum(route.pin, constantOf(r), nullptr);
            if (route.kind == Kind::List) {
                // Remembering the starting value keeps the first run() from sending the worker a
                // change that is none.
                delivered_[r] = listValue(route);
                inputs_->setList(route.pin, delivered_[r]);
            }
        }
        // The module opens and takes its initial statuses here, big_delay's memory with them.
        inputs_->start(0);
        started_ = true;
        clock_ = 0;
        workPending_ = false;
        notes_.reset();
        gateLevel_ = 0;
        // Set only after everything above succeeded; a throw leaves it false, and run() then
        // writes silence.
        active_ = true;
    } catch (const std::exception& e) {
        active_ = false;
        logError(features_, "%s: %s\n", deliverable_.library->name().c_str(), e.what());
    }
}

void Plugin::silence(uint32_t from, uint32_t frames) {
    for (const auto& [pin, port] : layout_.outputs)
        if (float* out = ports_[static_cast<size_t>(port)]) std::fill(out + from, out + from + frames, 0.0f);
}

// Level 10 gives a gain of 1 and level 5 gives 0.5; a plug-in without an insert gets 0, which
// takeDry turns down.
float Plugin::dryGain() const {
    const Insert& insert = layout_.insert;
    if (!insert.present()) return 0.0f;
    return static_cast<float>(controlValue(layout_.ports[static_cast<size_t>(insert.dryPort)]) / kFullDryLevel);
}

// Saves the scaled input before the outputs are written, since a host may use one buffer for both.
// At most blockSize_ frames fit in dry_. On false dry_ holds nothing for this block, so addDry
// must not follow.
bool Plugin::takeDry(float gain, uint32_t from, uint32_t frames) {
    const float* in = layout_.insert.present() ? ports_[static_cast<size_t>(layout_.insert.mainInput)] : nullptr;
    if (gain < kInaudibleDryGain || in == nullptr) return false;
    for (uint32_t k = 0; k < frames; ++k) dry_[k] = gain * in[from + k];
    return true;
}

void Plugin::addDry(uint32_t from, uint32_t frames) {
    for (int port : layout_.insert.wet)
        if (float* out = ports_[static_cast<size_t>(port)])
            for (uint32_t k = 0; k < frames; ++k) out[from + k] += dry_[k];
}

// Returns true while the worker may be using the module, which run() must then leave alone. One
// job is out at a time; further changes wait, as each is found again by comparing the control with
// delivered_.
bool Plugin::handOverToWorker() {
    if (features_.schedule == nullptr) return false;
    if (workPending_) {
        // The acquire pairs with the release in work(), so once the flag reads true the worker's
        // write to delivered_ is visible here too.
        if (!workDone_.load(std::memory_order_acquire)) return true;
        workPending_ = false;
    }
    for (size_t r = 0; r < layout_.inputs.size(); ++r) {
        const Route& route = layout_.inputs[r];
        if (!route.throughWorker) continue;
        const float v = listValue(route);
        if (v == delivered_[r]) continue;
        const Job job{static_cast<uint32_t>(r), v, clock_};
        // Cleared before scheduling: a host that works at once sets the flag inside schedule_work,
        // and clearing it afterwards would leave run() waiting for good.
        workDone_.store(false, std::memory_order_relaxed);
        workPending_ = true;
        if (features_.schedule->schedule_work(features_.schedule->handle, sizeof job, &job) != LV2_WORKER_SUCCESS) {
            workPending_ = false;  // the next run() asks again
            // The module plays on with the old delivered_ value meanwhile.
            return false;
        }
        // An offline host may carry the work out at once, inside schedule_work.
        if (!workDone_.load(std::memory_order_acquire)) return true;
        workPending_ = false;
    }
    return false;
}

LV2_Worker_Status Plugin::work(uint32_t size, const void* data) {
    LV2_Worker_Status status = LV2_WORKER_ERR_UNKNOWN;
    if (size == sizeof(Job) && data != nullptr) {
        Job job;
        // Copied out because the host hands over plain bytes with no promise of alignment.
        std::memcpy(&job, data, sizeof job);
        if (job.route < layout_.inputs.size()) {
            try {
                std::lock_guard<std::mutex> hold(shared_->lock());
                inputs_->deliverList(layout_.inputs[job.route].pin, job.value, job.clock);
                // Only after the delivery went through: if it throws, the old value stays and a
                // later run() schedules the change again.
                delivered_[job.route] = job.value;
                status = LV2_WORKER_SUCCESS;
            } catch (const std::exception&) {
            }
        }
    }
    // Done either way: run() must not wait for a job that failed.
    workDone_.store(true, std::memory_order_release);
    return status;
}

// Read once per run(), so all its blocks share the same knob, bend range, channel, gate and mode.
Plugin::Keys Plugin::readKeys() const {
    const Instrument& i = layout_.instrument;
    Keys keys;
    const Route& pitch = layout_.inputs[static_cast<size_t>(i.pitchRoute)];
    keys.panelVolts = panelValue(layout_.ports[static_cast<size_t>(pitch.control)]);
    keys.bendRange = controlValue(layout_.ports[static_cast<size_t>(i.bendRangePort)]);
    keys.channel = static_cast<int>(std::lround(controlValue(layout_.ports[static_cast<size_t>(i.channelPort)])));
    keys.gate = controlValue(layout_.ports[static_cast<size_t>(i.gatePort)]) > 0.5f;
    // Only "Oct" (0) adds volts: the modules read every other mode as a frequency.
    keys.octaveMode = i.modeRoute < 0 || listValue(layout_.inputs[static_cast<size_t>(i.modeRoute)]) == 0.0f;
    return keys;
}

// With the knob at 5 V and note 81 held, bend centred, the transposition is 12 semitones: "Oct"
// mode gives 6 V and a sample of 0.6, the other modes 10 V and 1.0.
float Plugin::keyboardPitch(const Keys& keys) const {
    return bridge::keyboardPitch(keys.panelVolts, notes_.semitones(keys.bendRange), keys.octaveMode);
}

// Takes the events before the block's end, turning each change of note or bend into a pitch step
// at its own sample and noting where the held state flips for applyGate. Later events stay in the
// reader for the next block.
void Plugin::playNotes(MidiEvents& events, const Keys& keys, uint32_t done, int32_t count) {
    const int pin = layout_.inputs[static_cast<size_t>(layout_.instrument.pitchRoute)].pin;
    gateChanges_.clear();
    heldAtBlockStart_ = notes_.held();
    bool held = heldAtBlockStart_;
    MidiEvents::Event e{};
    while (events.next(done + static_cast<uint32_t>(count), e)) {
        if (!notes_.read(e.bytes, e.size, keys.channel)) continue;
        // The test keeps the unsigned subtraction from wrapping for a frame before this block.
        const int32_t offset = e.frame > done ? static_cast<int32_t>(e.frame - done) : 0;
        inputs_->stepSum(pin, offset, keyboardPitch(keys));
        // A second key pressed over a held one changes the pitch but not the gate, so legato
        // playing brings no new fade.
        if (notes_.held() == held) continue;
        held = notes_.held();
        // One change per sample: a later one at the same sample replaces it.
        if (!gateChanges_.empty() && gateChanges_.back().offset == offset) gateChanges_.back().held = held;
        else gateChanges_.push_back({offset, held});
    }
}

// Splits the block where the held state flips: a change at sample 100 of 256 gives the stretches 0
// to 100 and 100 to 256, each faded one way.
void Plugin::applyGate(const Keys& keys, uint32_t done, int32_t count) {
    bool held = heldAtBlockStart_;
    int32_t from = 0;
    auto stretch = [&](int32_t to) {
        if (to <= from) return;
        int32_t level = gateLevel_;
        for (const auto& [pin, port] : layout_.outputs) {
            float* out = ports_[static_cast<size_t>(port)];
            // Each output starts from the same gateLevel_, so all fade alike; the new level is
            // stored only after the loop. With the gate off, null is passed and just the level
            // moves on, ready for the gate to be switched on mid-note.
            level = fade_.apply(keys.gate && out != nullptr ? out + done + from : nullptr, to - from, gateLevel_, held);
        }
        gateLevel_ = level;
        from = to;
    };
    for (const GateChange& c : gateChanges_) {
        stretch(c.offset);
        held = c.held;
    }
    stretch(count);
}

void Plugin::run(uint32_t frames) {
    if (frames == 0) return;
    if (!active_ || !started_ || handOverToWorker()) {
        // The module is not rendered here, but an active insert still passes its dry signal, in
        // pieces that fit dry_.
        const float gain = active_ ? dryGain() : 0.0f;
        for (uint32_t done = 0; done < frames;) {
            const uint32_t count = std::min<uint32_t>(frames - done, static_cast<uint32_t>(blockSize_));
            const bool dry = takeDry(gain, done, count);
            silence(done, count);
            if (dry) addDry(done, count);
            done += count;
        }
        // The clock counts these frames too, so the module's time stays level with the host's
        // across a wait for the worker.
        if (active_) clock_ += frames;
        return;
    }
    const float gain = dryGain();
    const bool worker = features_.schedule != nullptr;
    const Instrument& instrument = layout_.instrument;
    const Keys keys = instrument.present() ? readKeys() : Keys{};
    MidiEvents events(instrument.present() ? midiIn_ : nullptr, features_.sequenceType, features_.midiEvent, frames);
    for (uint32_t done = 0; done < frames;) {
        // The module was opened for blockSize_ samples at most: a run of 1000 with blocks of 512
        // renders 512 and then 488.
        const auto count = static_cast<int32_t>(std::min<uint32_t>(frames - done, static_cast<uint32_t>(blockSize_)));
        for (size_t r = 0; r < layout_.inputs.size(); ++r) {
            const Route& route = layout_.inputs[r];
            const float* audio = route.audio >= 0 ? ports_[static_cast<size_t>(route.audio)] : nullptr;
            if (audio != nullptr) audio += done;
            if (route.kind == Kind::Stream) inputs_->setSamples(route.pin, audio);
            else if (static_cast<int>(r) == instrument.pitchRoute) inputs_->setSum(route.pin, keyboardPitch(keys), audio);
            else if (route.kind == Kind::Sum) inputs_->setSum(route.pin, constantOf(r), audio);
            else inputs_->setList(route.pin, route.throughWorker && worker ? delivered_[r] : listValue(route));
        }
        // After the inputs, because the pitch above must be that of the notes held when the block
        // begins, and reading events moves notes_ on. Before render, so the steps fall within this
        // block.
        if (instrument.present()) playNotes(events, keys, done, count);
        inputs_->render(clock_, count);
        // Must precede the copy below, which may overwrite the input in a shared buffer.
        const bool dry = takeDry(gain, done, static_cast<uint32_t>(count));
        for (const auto& [pin, port] : layout_.outputs)
            if (float* out = ports_[static_cast<size_t>(port)])
                std::memcpy(out + done, instance_->buffer(pin), sizeof(float) * static_cast<size_t>(count));
        // The gate works on the copied outputs and comes before the dry signal, which is therefore
        // not faded with the keys.
        if (instrument.present()) applyGate(keys, done, count);
        if (dry) addDry(done, static_cast<uint32_t>(count));
        clock_ += count;
        done += static_cast<uint32_t>(count);
    }
}

}  // namespace bridge
