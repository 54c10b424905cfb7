// What each pin of the multi-oscillator does, for a musician: the texts our hosts show beside
// the pin table (the guide, `modhost info`, the LV2 ports' comments), in both forms. A wave's
// pins say "the wave" and leave its number to the pin's name. Panel units.
#include "modules/multi_osc/multi_osc.h"
#include "pitch/pin_texts.h"

namespace multi_osc {

namespace {

// The texts of a wave's pins: wave 1's own where it differs (its Noise, its level's default).
const char* wavePinDescription(int group, bool first) {
    // `group` is the pin's block number as describePin works it out, so the cases must follow the
    // order of the pin numbers: Waveform, Harmonics, Level, Tuning, Phase/PW. Moving a block in
    // the pin list without moving its case would give its pins another block's text, with no
    // compile error.
    switch (group) {
    case 0:
        return first ? "The waveform of the wave: Sine, ten band-limited shapes (Saw to Cluster2) and their Pulse "
                       "forms, in which its Phase/PW sets the pulse width (Pulse:Saw is a rectangle); wave 1 also "
                       "offers Noise, white noise whatever the pitch. Default Sine."
                     : "The waveform of the wave: Sine, ten band-limited shapes (Saw to Cluster2) and their Pulse "
                       "forms, in which its Phase/PW sets the pulse width (Pulse:Saw is a rectangle). Default Sine.";
    case 1:
        return "How many harmonics the wave's waveform is built from, 1 to 256: fewer make a simple low-pass "
               "filter. The frequency limit may remove more; Sine and Noise are not affected. Default 256.";
    // Wave 1 needs its own text because the defaults differ: the other waves start at level 0 and
    // stay unheard even when # Active Waves counts them in.
    case 2:
        return first ? "The level of the wave: 10 is 100% (a Sine of 5 V peak), 0 silences it, a negative level "
                       "inverts it; read at every sample, so it may be modulated at audio rate. Default 10, so wave "
                       "1 sounds at full level."
                     : "The level of the wave: 10 is 100% (a Sine of 5 V peak), 0 silences it, a negative level "
                       "inverts it; read at every sample, so it may be modulated at audio rate. Default 0: raise it "
                       "(and # Active Waves) to hear the wave.";
    case 3:
        return "The wave's frequency as a multiple of Root Pitch, in volts: 1.0 is the root, 2.0 an octave up (the "
               "second harmonic), 3.0 the third harmonic, 0.5 an octave down, and any other ratio an inharmonic "
               "partial. Its default is the wave's number: wave 3 plays the third harmonic.";
    // Phase/PW is group 4. As the default branch it guarantees a text on every path, but a sixth
    // block of wave pins would silently get this one too.
    default:
        return "For Sine and the plain shapes, the wave's phase offset (10 is a whole cycle, 5 half); for the Pulse "
               "shapes its pulse width (5 is 50%; 0 and 10 give silence). Default 0: no offset, and silence for a "
               "Pulse shape.";
    }
}

// Covers the pins that exist once, outside the per-wave blocks. The results are string literals,
// so they last as long as the program and the caller must not free them.
const char* fixedPinDescription(int32_t index) {
    switch (index) {
    // The ZR_ macros here and below are joined to their neighbours as adjacent literals, so each
    // must expand to a string literal. The join adds no space or full stop: these have to be
    // inside one of the pieces.
    case pin::kRootPitch:
        return "The pitch every wave follows at its Tuning ratio, read as Pitch Mode says." ZR_PITCH_UNITS
               " It may be modulated at audio rate (vibrato, FM).";
    case pin::kPitchRefB:
        return "The reference pitch of Limit Freq System B: each wave's harmonics are cut as if the oscillator "
               "played this pitch (times the wave's Tuning), not Root Pitch. Wire the unmodulated pitch here (a "
               "keyboard's) so that vibrato or FM on Root Pitch does not switch harmonics on and off. Counted as "
               "Root Pitch; default 5 V, 440 Hz in Oct mode.";
    // The figures follow from Drift::advance: depth 10 is a sample value of 1.0, and driftRandom
    // stays within 0.015 of zero, so the factor stays within 1 ± 0.015, about 26 cents. Depth 1 is
    // 0.1, giving 0.0015 or about 2.6 cents.
    case pin::kDriftDepth:
        return "How far the pitch wanders, like an analogue oscillator's: 10 drifts up to 1.5% either way (about "
               "26 cents), 1 about 2.6 cents; 0 (the default) keeps it exact. Every instance of the module draws "
               "its drift from one shared random sequence, so each drifts its own way but not independently of "
               "the others.";
    // The range is that of the table in driftRateSeconds. Drift::setRate never lets the period
    // fall below one block: 0.01 s at 44100 Hz is 441 samples, but with blocks of 512 the period
    // is 512.
    case pin::kDriftRate:
        return "The seconds between new drift targets, 1/100 to 40: the pitch glides in a straight line to each "
               "target over that time. Default 4 s, a slow wander; short times warble.";
    case pin::kSync:
        return "Hard sync: each time this input rises from 0 V or below to above 0 V every wave restarts its "
               "cycle. Unwired it does nothing.";
    case pin::kSyncAccuracy: return ZR_SYNC_ACCURACY_CHOICES;
    // kWaves is fixed by the build, so one of the two texts is used in any given build. Only the
    // eight-wave form has separate outputs that can rest at 0 V.
    case pin::kActiveWaves:
        return kWaves == 4 ? "How many waves play, counted from wave 1: 1 to 4; the others are off and cost "
                             "nothing. Default 1, wave 1 alone."
                           : "How many waves play, counted from wave 1: 1 to 8; the others are off, their outputs "
                             "0 V, and cost nothing. Default 1, wave 1 alone.";
    case pin::kWaveQuality:
        return "One choice, High: the waves are always read from their tables with interpolation.";
    case pin::kFreqLimit:
        return "While Limit Freq System is A or B, each wave keeps only its harmonics below this frequency (wave 1's "
               "fundamental always sounds); read when it changes, not followed while modulated." ZR_LIMIT_AND_RATE;
    case pin::kLimitSystem:
        return "Which pitch the frequency limit counts from, once per block: A (the default) Root Pitch times each "
               "wave's Tuning; B Pitch Ref (System B) times Tuning; OFF no limit, every harmonic the Harmonics "
               "settings ask for, even above half the sample rate, where they fold back (an effect).";
    case pin::kRemove:
        return "ON silences each wave from wave 2 up whose own fundamental reaches Freq Limit, so that partials "
               "tuned above it vanish; OFF (the default) lets such a wave play its fundamental alone. Wave 1 is "
               "never removed. It needs Limit Freq System A or B.";
    case pin::kPitchMode: return "How Root Pitch and Pitch Ref (System B) are read" ZR_PITCH_MODE_CHOICES;
    case pin::kModAccuracy:
        return "High (the default) follows a modulated Root Pitch or Tuning at every sample; Low reads them once "
               "per processing block, cheaper and fine for slow modulation. Phase/PW and Level are read at every "
               "sample in both.";
    case pin::kHold:
        return "ON freezes every output at its last sample (a sample and hold, handy for an LFO) and lets the "
               "module rest; OFF (the default) lets it run on from where it stood.";
    // The restart at the offset holds because Module::activeStep clears every phase when the
    // module is switched off, not when it is switched on.
    case pin::kActive:
        return "Switches the oscillator on. OFF by default: silent and costing nothing until it is set ON; "
               "switching it on starts every wave at its Phase/PW offset.";
    case pin::kIncrementBuffer:
        return "No plug and nothing to set: a buffer the oscillator borrows from the host for its per-sample "
               "pitch.";
    case pin::kLink:
        return "Wire the table link osc_link (ZR_Osc_Link) here: it brings the waveform tables, and without it the "
               "oscillator ignores its inputs and plays nothing. Our own hosts (modhost, the LV2 plug-ins, the "
               "browser playground) bring the tables when it is unwired.";
    // Reached by an index with no case above; describePin passes the null on, so its caller has to
    // expect it.
    default: return nullptr;
    }
}

}  // namespace

// Outputs are tested first because fixedPinDescription has no case for them and would return null.
const char* Module::describePin(int32_t index) {
    if (index >= pin::kOutput0 && index < pin::kOutput0 + kOutputs)
        return kSeparateOutputs ? "Its wave alone (Wave Out 3: wave 3), at the wave's level: 0 V while the wave is "
                                  "beyond # Active Waves or its level is 0."
                                : "The waves mixed, each at its level: at the defaults, once Active is ON, a 440 Hz "
                                  "sine of 5 V peak (wave 1 alone).";
    // The range from kWaveform0 up to, but not including, kActiveWaves must hold only the per-wave
    // blocks, each kWaves pins long, or the division below picks wrong texts. With four waves,
    // offset 9 gives group 2 (Level) and remainder 1, so wave 2 and `first` false; with eight
    // waves the same offset is group 1 (Harmonics), again wave 2.
    if (index < pin::kWaveform0 || index >= pin::kActiveWaves) return fixedPinDescription(index);
    const int offset = index - pin::kWaveform0;
    return wavePinDescription(offset / kWaves, offset % kWaves == 0);
}

}  // namespace multi_osc
