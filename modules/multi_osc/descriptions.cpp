// What each pin of the multi-oscillator does, for a musician: the texts our hosts show beside
// the pin table (the guide, `modhost info`, the LV2 ports' comments), in both forms; a wave's
// pins are numbered from its wave. Panel units.
#include <array>
#include <cstddef>
#include <string>

#include "modules/multi_osc/multi_osc.h"
#include "pitch/pin_texts.h"

namespace multi_osc {

namespace {

// The texts of wave w's pins (w from 0), built once.
struct WaveDescriptions {
    std::string waveform, harmonics, level, tuning, phase, output;
};

const WaveDescriptions& waveDescriptions(int w) {
    static const std::array<WaveDescriptions, kWaves> texts = [] {
        std::array<WaveDescriptions, kWaves> t;
        for (int i = 0; i < kWaves; ++i) {
            const std::string n = std::to_string(i + 1);
            WaveDescriptions& d = t[static_cast<size_t>(i)];
            d.waveform = "The waveform of wave " + n +
                         ": Sine, ten band-limited shapes (Saw to Cluster2) and their Pulse forms, in which "
                         "Phase/PW " + n + " sets the pulse width (Pulse:Saw is a rectangle)" +
                         (i == 0 ? "; wave 1 also offers Noise, white noise whatever the pitch" : "") +
                         ". Default Sine.";
            d.harmonics = "How many harmonics wave " + n +
                          "'s waveform is built from, 1 to 256: fewer make a simple low-pass filter. The frequency "
                          "limit may remove more; Sine and Noise are not affected. Default 256.";
            d.level = "The level of wave " + n +
                      ": 10 is 100% (a Sine of 5 V peak), 0 silences it, a negative level inverts it; read at "
                      "every sample, so it may be modulated at audio rate. " +
                      (i == 0 ? std::string("Default 10, so wave 1 sounds at full level.")
                              : "Default 0: raise it (and # Active Waves) to hear wave " + n + ".");
            d.tuning = "The frequency of wave " + n +
                       " as a multiple of Root Pitch, in volts: 1.0 is the root, 2.0 an octave up (the second "
                       "harmonic), 3.0 the third harmonic, 0.5 an octave down, and any other ratio an inharmonic "
                       "partial. Default " + n + ".0, harmonic " + n + ".";
            d.phase = "For Sine and the plain shapes, the phase offset of wave " + n +
                      " (10 is a whole cycle, 5 half); for the Pulse shapes the pulse width (5 is 50%; 0 and 10 "
                      "give silence). Default 0: no offset, and silence for a Pulse shape.";
            d.output = "Wave " + n + " alone, at its level: 0 V while the wave is beyond # Active Waves or its level "
                       "is 0.";
        }
        return t;
    }();
    return texts[static_cast<size_t>(w)];
}

const char* fixedPinDescription(int32_t index) {
    using namespace pitch::texts;
    switch (index) {
    case pin::kRootPitch: {
        static const std::string text =
            std::string("The pitch every wave follows at its Tuning ratio, read as Pitch Mode says.") + kPitchUnits +
            " It may be modulated at audio rate (vibrato, FM).";
        return text.c_str();
    }
    case pin::kPitchRefB:
        return "The reference pitch of Limit Freq System B: each wave's harmonics are cut as if the oscillator "
               "played this pitch (times the wave's Tuning), not Root Pitch. Wire the unmodulated pitch here (a "
               "keyboard's) so that vibrato or FM on Root Pitch does not switch harmonics on and off. Counted as "
               "Root Pitch; default 5 V, 440 Hz in Oct mode.";
    case pin::kDriftDepth:
        return "How far the pitch wanders, like an analogue oscillator's: 10 drifts up to 1.5% either way (about "
               "26 cents), 1 about 2.6 cents; 0 (the default) keeps it exact. Every instance of the module draws "
               "its drift from one shared random sequence, so each drifts its own way but not independently of "
               "the others.";
    case pin::kDriftRate:
        return "The seconds between new drift targets, 1/100 to 40: the pitch glides in a straight line to each "
               "target over that time. Default 4 s, a slow wander; short times warble.";
    case pin::kSync:
        return "Hard sync: each time this input rises from 0 V or below to above 0 V every wave restarts its "
               "cycle. Unwired it does nothing.";
    case pin::kSyncAccuracy: return kSyncAccuracyChoices;
    case pin::kActiveWaves:
        return kWaves == 4 ? "How many waves play, counted from wave 1: 1 to 4; the others are off and cost "
                             "nothing. Default 1, wave 1 alone."
                           : "How many waves play, counted from wave 1: 1 to 8; the others are off, their outputs "
                             "0 V, and cost nothing. Default 1, wave 1 alone.";
    case pin::kWaveQuality:
        return "One choice, High: the waves are always read from their tables with interpolation.";
    case pin::kFreqLimit: {
        static const std::string text =
            std::string("While Limit Freq System is A or B, each wave keeps only its harmonics below this frequency "
                        "(wave 1's fundamental always sounds); read when it changes, not followed while "
                        "modulated.") +
            kLimitAndRate;
        return text.c_str();
    }
    case pin::kLimitSystem:
        return "Which pitch the frequency limit counts from, once per block: A (the default) Root Pitch times each "
               "wave's Tuning; B Pitch Ref (System B) times Tuning; OFF no limit, every harmonic the Harmonics "
               "settings ask for, even above half the sample rate, where they fold back (an effect).";
    case pin::kRemove:
        return "ON silences each wave from wave 2 up whose own fundamental reaches Freq Limit, so that partials "
               "tuned above it vanish; OFF (the default) lets such a wave play its fundamental alone. Wave 1 is "
               "never removed. It needs Limit Freq System A or B.";
    case pin::kPitchMode: {
        static const std::string text =
            std::string("How Root Pitch and Pitch Ref (System B) are read") + kPitchModeChoices;
        return text.c_str();
    }
    case pin::kModAccuracy:
        return "High (the default) follows a modulated Root Pitch or Tuning at every sample; Low reads them once "
               "per processing block, cheaper and fine for slow modulation. Phase/PW and Level are read at every "
               "sample in both.";
    case pin::kHold:
        return "ON freezes every output at its last sample (a sample and hold, handy for an LFO) and lets the "
               "module rest; OFF (the default) lets it run on from where it stood.";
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
    default: return nullptr;
    }
}

}  // namespace

const char* Module::describePin(int32_t index) {
    if (index >= pin::kOutput0 && index < pin::kOutput0 + kOutputs) {
        if constexpr (kSeparateOutputs) return waveDescriptions(index - pin::kOutput0).output.c_str();
        return "The waves mixed, each at its level: at the defaults a 440 Hz sine of 5 V peak, wave 1 alone.";
    }
    if (index < pin::kWaveform0 || index >= pin::kActiveWaves) return fixedPinDescription(index);
    const WaveDescriptions& d = waveDescriptions((index - pin::kWaveform0) % kWaves);
    switch ((index - pin::kWaveform0) / kWaves) {
    case 0: return d.waveform.c_str();
    case 1: return d.harmonics.c_str();
    case 2: return d.level.c_str();
    case 3: return d.tuning.c_str();
    default: return d.phase.c_str();
    }
}

}  // namespace multi_osc
