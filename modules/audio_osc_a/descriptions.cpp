// What each pin of Oscillator A does, for a musician: the texts our hosts show beside the pin
// table (the guide, `modhost info`, the LV2 ports' comments). Panel units.
#include "modules/audio_osc_a/audio_osc_a.h"
#include "pitch/pin_texts.h"

namespace osc_a {

// Answers a pin index with its help text and changes nothing in the module. The texts are string
// literals, so the caller must not free them, and an index that is no pin gives null. The ZR_
// macros join their neighbouring literals with nothing inserted between, so each piece must bring
// its own spaces and punctuation.
const char* Module::describePin(int32_t index) {
    switch (index) {
    case kPitch:
        return "The oscillator's pitch, read as Pitch Mode says." ZR_PITCH_UNITS
               " It may be modulated at audio rate (vibrato, FM).";
    // Panel figures are ten times the sample value: 5 arrives as 0.5, half a cycle.
    case kModulation:
        return "One control whose meaning follows Wave Mode, 10 being a whole cycle or all of it: a phase offset "
               "of both slots in Single and Dual A+B/A-B; the share of B in Dual Mix (0 A alone, 5 half each, 10 B "
               "alone); the offset of B against A in the Width and Ring modes (5 is half a cycle); the depth of "
               "PhaseDistort; the phase itself in PhaseDist Ext. Default 0.";
    // Going from -0.2 to 0.3 restarts the cycle, 0.3 to 0.5 does not. The previous value starts at
    // -1, so a first static value above 0 counts as a rise too.
    case kSync:
        return "Hard sync: each time this input rises from 0 V or below to above 0 V the oscillator restarts its "
               "cycle. Wire another oscillator here for sync sweeps; unwired it does nothing.";
    // The sine table peaks at 0.5, which is 5 V; two slots added can reach 1.0, or 10 V.
    case kWaveOut:
        return "The oscillator's output: at the defaults, once Active is ON, a 440 Hz sine of 5 V peak; the dual "
               "modes can reach twice that.";
    case kWaveformA:
        return "The waveform of slot A: Sine or one of ten band-limited shapes (Saw, Ramp, Soft Ramp, Peak Ramp, "
               "Square, Triangle, Peak, Octava, Cluster1, Cluster2). Single mode plays slot A alone. Default Sine.";
    case kWaveformB:
        return "The waveform of slot B, from the same eleven; heard only in the wave modes that combine two slots. "
               "Default Sine.";
    // The list index counts from 0 and the module adds 1, so the default index 255 means 256
    // harmonics.
    case kHarmonicsA:
        return "How many harmonics slot A's waveform is built from, 1 to 256: fewer make a simple low-pass filter "
               "(1 leaves the fundamental alone). Freq Limit may remove more; Sine is not affected. Default 256.";
    case kHarmonicsB:
        return "How many harmonics slot B's waveform is built from, 1 to 256, as Harmonics A does for slot A. "
               "Default 256.";
    case kWaveMode:
        return "How the two slots combine: Single (A alone), Dual A+B and A-B (sum, difference), Dual Mix (a "
               "crossfade), Dual Width A+B and A-B (B shifted against A, like a pulse width), Ring Width and Ring "
               "Width +A (A times shifted B), PhaseDistort (B bends the phase of A), PhaseDist Ext (the "
               "Phase/Mix input reads slot A as a waveshaper, without pitch). Default Single.";
    // The limit is stored only on a status change, as ten times the sample value and at least 1
    // Hz: 2000 gives 20000 Hz.
    case kFreqLimit:
        return "While Limit Freq? is ON, harmonics above this frequency are removed (the fundamental always "
               "sounds); it is read when it changes, not followed while modulated." ZR_LIMIT_AND_RATE;
    case kLimitFreq: return ZR_LIMIT_SWITCH;
    case kPitchMode: return "How Pitch is read" ZR_PITCH_MODE_CHOICES;
    case kPitchModAccuracy:
        return "High (the default) follows a modulated Pitch at every sample" ZR_MOD_ACCURACY_CHOICES;
    case kSyncAccuracy: return ZR_SYNC_ACCURACY_CHOICES;
    // Hold outranks Active: while it is ON, no render loop is installed even if Active goes ON.
    // Changing it leaves the phase alone, so the cycle can continue.
    case kHold:
        return "ON freezes the output at its last sample (a sample and hold, handy for an LFO) and lets the module "
               "rest; OFF (the default) lets it run on from where it stood.";
    // Opening the module installs the silent process, which stays until this pin reports ON with
    // Hold OFF.
    case kActive:
        return "Switches the oscillator on. OFF by default: silent and costing nothing until it is set ON.";
    default: return nullptr;
    }
}

}  // namespace osc_a
