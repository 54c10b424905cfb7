// What hosts and checks must know of a module beyond its pin table, declared by the module
// next to its pins and read by our own hosts (the LV2 describer and bridge, the validator):
// each pin's role in a plug-in, its unit and group, the pins whose status change allocates or
// reaches state the whole library shares, a delay time's reach, and the module's class. Nothing here is guessed from
// names: a module that declares no role for a pin fails its tests.
//
// Our hosts ask through the dispatcher, as they ask for pin properties: opcode
// kTraitsOpcode with `index` a pin (or kModuleTraitsIndex for the module's own traits) and
// `pointer` a record the host cleared (PinTraits or ModuleTraits); the module answers 1 when it
// filled it. The host's own opcodes are 0 to 13 and it sends no other, so the real host never
// asks; a module that declares nothing answers 0, as to any opcode it does not know. Texts are
// the library's constants: they live as long as it stays loaded.
#ifndef FRAME_MODULE_TRAITS_H
#define FRAME_MODULE_TRAITS_H

#include <cstdint>

namespace frame {

// "ZR" in ASCII: far from the host's 0 to 13.
inline constexpr int32_t kTraitsOpcode = 0x5A52;
inline constexpr int32_t kModuleTraitsIndex = -1;

// A pin's description for a musician: what it does, its unit and range, what its default gives.
// Asked with this opcode, `index` a pin and `pointer` a `const char*` the host cleared; the
// module points it at the library's text and answers 1. An opcode of its own rather than a
// field of PinTraits, so that a host and a module built with different records never write
// past each other's: a module without descriptions answers 0, as to any opcode it does not know.
inline constexpr int32_t kDescriptionOpcode = 0x5A53;

// What a pin becomes in a plug-in. 0 is what a cleared record holds: undeclared.
enum class PinRole : int32_t {
    Undeclared = 0,
    MainInput,  // the signal a track feeds in: an audio input port, always streaming
    SideChain,  // another signal (a sync, a gate): a side-chain audio input port, streaming
    Setting,    // a control a musician turns; an audio pin's setting also gets a modulation port
    Output,     // an audio output port
    None,       // no port: a link, a parameter the host keeps, an output that is no audio
};

// The unit a setting's control shows; lists have none.
enum class PinUnit : int32_t {
    None = 0,  // also a time whose unit follows a mode list (big_delay's Delay_Time)
    Volt,      // the panel's volts (10 x the sample value)
    Hertz,
    Second,
    TensOfPercent,  // 10 is 100 %
    Ratio,          // a multiplier, as written (a wave's Tuning: 2.0 is an octave up)
};

// What hosts and checks must do about a pin, as bits.
enum PinFlag : int32_t {
    kBypass = 1 << 0,              // a host's bypass switch turns it off (an instrument's Active)
    kWiredOnly = 1 << 1,           // meant to be wired (from a MIDI-to-CV module): kept off generic panels
    kAllocatingStatus = 1 << 2,    // its status change obtains or gives back memory: a worker thread's job
    kLibraryWideStatus = 1 << 3,   // its status change switches state every instance reads
    kLibraryWideDrive = 1 << 4,    // drives state every instance of the library advances while rendering
    kLiveInstanceChoice = 1 << 5,  // some of its choices sound different with other instances alive
    kKeyboardPitch = 1 << 6,       // the setting a keyboard's note transposes
    kKeyboardPitchMode = 1 << 7,   // the list saying how that pitch counts (Oct, Khz, Hz)
    kTimeInEveryMode = 1 << 8,     // a time a mode list may count in seconds, milliseconds or samples
    // An OFF/ON switch a plug-in starts ON, so that the effect acts when a user inserts it (the
    // module's own default stays, as SynthEdit shows it).
    kOnInPlugin = 1 << 9,
    // An output holding the processed signal alone (a delay's echoes): as an insert a plug-in
    // adds its main input beside it, at a dry level of its own.
    kWetOutput = 1 << 10,
};

// A delay time whose unit a list chooses, counted into a memory whose size the sample rate
// sets (big_delay's Delay_Time, by its Time Mode): a sample value v delays by
// v x samplesPerValue(unit, rate) samples, and the module reaches every delay from 0 to
// memorySamples(rate) - 1 samples; any other wraps (the memory is read through a mask). The
// module computes its own scales and memory with the functions below from the tables it
// declares, so that a host holds a value typed or dragged to exactly what it reaches
// (host/delay_reach.h).
struct TimeUnit {
    int32_t listValue;  // the list's entry that chooses the unit
    double perHertz;    // samples per unit of sample value: rate x perHertz + fixed
    double fixed;
};
struct MemoryStep {
    double aboveHz;    // rates strictly above this one take this memory
    uint32_t samples;
};
struct DelayReach {
    int32_t unitList;  // the list pin whose value chooses the unit
    const TimeUnit* units;
    int32_t unitCount;
    const MemoryStep* memory;  // ascending by aboveHz; the first serves every rate
    int32_t memoryStepCount;
};

// Formed in double and stored as a 32-bit float, as the module keeps its time scale.
inline float samplesPerValue(const TimeUnit& unit, float rateHz) {
    return static_cast<float>(static_cast<double>(rateHz) * unit.perHertz + unit.fixed);
}
inline uint32_t memorySamples(const MemoryStep* steps, int32_t count, float rateHz) {
    uint32_t samples = count > 0 ? steps[0].samples : 0;
    for (int32_t k = 1; k < count; ++k)
        if (static_cast<double>(rateHz) > steps[k].aboveHz) samples = steps[k].samples;
    return samples;
}

struct PinTraits {
    int32_t role;   // PinRole
    int32_t unit;   // PinUnit
    int32_t flags;  // PinFlag bits
    const char* group;    // the group a host shows it in ("Wave 1"), or null
    const char* reaches;  // with kAllocatingStatus or a library-wide flag: what it reaches
    const DelayReach* delayReach;  // a delay time's reach, or null
};

enum class ModuleClass : int32_t {
    Undeclared = 0,
    Oscillator,  // an instrument when a setting carries kKeyboardPitch
    Delay,
    Amplifier,
    Utility,  // a plain plug-in, or none (a module with no audio output)
};

struct ModuleTraits {
    int32_t moduleClass;  // ModuleClass
    // Renders whose outputs must hold no denormal sample, because a feedback path of the module
    // flushes them: a null-terminated list of cases, each "PIN=VALUE;PIN=VALUE;..." setting the
    // named inputs (VALUE the sample value or list value the host drives the pin with, or
    // "V~A@W" for the sine V + A sin(W n) at sample n) while a burst of noise rings through
    // the main input. Null when the module has no such path.
    const char* const* flushedTails;
    const char* flushedBy;  // what flushes them
};

// Shorthands for a pin table's traits.
constexpr PinTraits mainInput() { return {int32_t(PinRole::MainInput), 0, 0, nullptr, nullptr, nullptr}; }
constexpr PinTraits sideChain(int32_t flags = 0) {
    return {int32_t(PinRole::SideChain), 0, flags, nullptr, nullptr, nullptr};
}
constexpr PinTraits output(const char* group = nullptr, int32_t flags = 0) {
    return {int32_t(PinRole::Output), 0, flags, group, nullptr, nullptr};
}
constexpr PinTraits noPort() { return {int32_t(PinRole::None), 0, 0, nullptr, nullptr, nullptr}; }
constexpr PinTraits setting(PinUnit unit, int32_t flags = 0, const char* group = nullptr,
                            const char* reaches = nullptr) {
    return {int32_t(PinRole::Setting), int32_t(unit), flags, group, reaches, nullptr};
}
// A delay time (no unit of its own: its list chooses it) and its reach.
constexpr PinTraits delayTime(const DelayReach* reach, int32_t flags = 0) {
    return {int32_t(PinRole::Setting), int32_t(PinUnit::None), flags, nullptr, nullptr, reach};
}
// A list setting (no unit).
constexpr PinTraits listSetting(int32_t flags = 0, const char* group = nullptr, const char* reaches = nullptr) {
    return setting(PinUnit::None, flags, group, reaches);
}

}  // namespace frame

#endif
