// One LV2 plug-in instance: one module instance driven by the host library from the host's
// port buffers.
//
// - instantiate makes the module (in the shared host, under its lock) at the host's block
//   length, or 64 samples when the host gives none; activate opens it and delivers every
//   input's initial status (a fresh module on every activation after the first).
// - run(n) splits the host's block into stretches of at most the module's block, hands each
//   input its stretch (control / 10, as modhost makes it of the number typed, plus the
//   modulation samples; the signal; the list value rounded) and renders it; controls are clamped to their ranges, NaN reads as the default,
//   a NULL port reads as its default or silence, a NULL output is skipped. A delay time's
//   control is held to what the module reaches in its current unit at this rate, and its
//   "used" output shows what the module takes (reach_ports.h).
// - An input whose status change allocates (big_delay's Active) goes to the host's worker:
//   while the worker carries it out the module is not called and the outputs are silent.
//   Without a worker it is delivered inside run(), as any other change.
// - Before activate (or after deactivate) run() writes silence; run(0) does nothing.
// - An instrument (instrument_ports.h) reads its MIDI input in run(): each change of the
//   note or the bend lands at its frame as a step of the pitch input (a static status at that
//   sample, as a timeline's step), and with Gate on the outputs fade in and out with the keys
//   (gate_fade.h) while the module runs on.
// - An effect with a dry level (insert_ports.h) adds its main input, times the level read at
//   the start of each run(), to its wet outputs, also while the worker has the module (an
//   insert never drops the track); below -120 dB (at 0) nothing is added. The input is taken
//   before any output is written, as a host may hand the same buffer for both.
#ifndef LV2_PLUGIN_H
#define LV2_PLUGIN_H

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include <lv2/core/lv2.h>
#include <lv2/worker/worker.h>

#include <lv2/atom/atom.h>

#include "host/delay_reach.h"
#include "host/external_inputs.h"
#include "host/instance.h"
#include "lv2/control_value.h"
#include "lv2/gate_fade.h"
#include "lv2/host_features.h"
#include "lv2/midi_events.h"
#include "lv2/note_input.h"
#include "lv2/shared_host.h"

namespace bridge {

class Plugin {
public:
    // The block length when the host gives none (modhost's default).
    static constexpr int32_t kDefaultBlock = 64;
    // Null (after logging why) when the rate is none of our hosts' (host/sample_rate.h) or
    // the module cannot be made.
    static Plugin* create(const char* deliverable, double rate, const char* bundlePath,
                          const LV2_Feature* const* features);
    ~Plugin();
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    void connect(uint32_t port, void* data);
    void activate();
    void deactivate() { active_ = false; }
    void run(uint32_t frames);

    // The worker's side: carries out one input's status change off the audio thread.
    LV2_Worker_Status work(uint32_t size, const void* data);

    int32_t blockSize() const { return blockSize_; }

private:
    Plugin(std::shared_ptr<SharedHost> shared, const Deliverable& deliverable, float rate,
           const HostFeatures& features);
    struct Job {
        uint32_t route;
        float value;
        int64_t clock;
    };

    void makeModule();                       // under the lock
    float controlValue(const Port& port) const;
    float listValue(const Route& route) const;
    // A setting's control as the panel value the module's input is made from, taken as
    // modhost takes the same number typed (control_value.h): the one place both a knob's
    // constant and the keyboard's pitch read it.
    double panelValue(const Port& port) const;
    float constantOf(size_t route);
    // The control's sample value held to the reach of the unit its list chooses now, and the
    // value shown on the route's "used" port.
    float heldToReach(size_t route, float sampleValue, float control);
    bool handOverToWorker();                 // true while the worker has the module
    void silence(uint32_t from, uint32_t frames);
    float dryGain() const;  // 0 without a dry level
    // Takes the main input's [from, from + frames) times `gain`, at most a module block.
    bool takeDry(float gain, uint32_t from, uint32_t frames);
    void addDry(uint32_t from, uint32_t frames);  // what takeDry took, to the wet outputs
    // The keyboard's part of a run(): what its controls say, read at the run's start.
    struct Keys {
        double panelVolts = 0;  // the pitch knob
        double bendRange = 0;
        int channel = 0;
        bool octaveMode = true;
        bool gate = false;
    };
    Keys readKeys() const;
    float keyboardPitch(const Keys& keys) const;
    // The events of the module's block [done, done + count): pitch steps into the inputs,
    // the held key's changes noted for the gate.
    void playNotes(MidiEvents& events, const Keys& keys, uint32_t done, int32_t count);
    void applyGate(const Keys& keys, uint32_t done, int32_t count);

    std::shared_ptr<SharedHost> shared_;
    const Deliverable& deliverable_;
    const Layout& layout_;
    float rate_;
    int32_t blockSize_;
    HostFeatures features_;
    std::vector<float*> ports_;
    std::unique_ptr<host::Instance> instance_;
    std::unique_ptr<host::ExternalInputs> inputs_;
    bool started_ = false;
    bool active_ = false;
    int64_t clock_ = 0;
    // The list value each worker input last received (the module holds it).
    std::vector<float> delivered_;
    std::vector<ControlValue> controlValues_;  // per input; used by the settings
    std::vector<std::vector<host::Reach>> reaches_;  // per input: each unit's reach at rate_, or none
    bool workPending_ = false;
    std::atomic<bool> workDone_{false};

    const LV2_Atom_Sequence* midiIn_ = nullptr;
    NoteInput notes_;
    GateFade fade_;
    int32_t gateLevel_ = 0;
    bool heldAtBlockStart_ = false;
    struct GateChange {
        int32_t offset;
        bool held;
    };
    std::vector<GateChange> gateChanges_;  // this block's, room for one per sample
    std::vector<float> dry_;               // a module block of the dry signal, made beforehand
};

}  // namespace bridge

#endif
