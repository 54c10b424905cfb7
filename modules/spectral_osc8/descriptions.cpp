// What each pin of the spectral oscillator does, for a musician: the texts our hosts show
// beside the pin table (the guide, `modhost info`, the LV2 ports' comments). Panel units.
#include <array>
#include <string>

#include "modules/spectral_osc8/spectral_osc8.h"
#include "pitch/pin_texts.h"

namespace spectral_osc8 {

const char* Module::describePin(int32_t index) {
    using namespace pitch::texts;
    if (index >= kLevel1 && index < kLevel1 + kHarmonics) {
        static const std::array<std::string, kHarmonics> levels = [] {
            std::array<std::string, kHarmonics> t;
            t[0] = "The level of the fundamental: 10 gives it 10 V peak, a negative level inverts it, and it may be "
                   "modulated at audio rate. No default: an unwired level is 0, so raise at least one level to hear "
                   "anything.";
            for (int k = 2; k <= kHarmonics; ++k)
                t[static_cast<size_t>(k - 1)] = "The level of harmonic " + std::to_string(k) + " (" + std::to_string(k) +
                                                " times the pitch), as Level 1 for the fundamental: 10 gives it 10 V "
                                                "peak. No default: unwired it is 0.";
            return t;
        }();
        return levels[static_cast<size_t>(index - kLevel1)].c_str();
    }
    switch (index) {
    case kPitch: {
        static const std::string text = std::string("The pitch of the fundamental, read as Pitch Mode says.") +
                                        kPitchUnits + " It may be modulated at audio rate (vibrato, FM).";
        return text.c_str();
    }
    case kPhase:
        return "A phase offset of the whole wave, 10 being one cycle of the fundamental: modulate it at audio "
               "rate for phase modulation. Default 0.";
    case kSync:
        return "Hard sync: each time this input rises from 0 V or below to above 0 V the tone restarts its cycle. "
               "Unwired it does nothing.";
    case kWaveOut:
        return "The sum of the eight harmonics at their levels: Level 1 at 10 alone gives a sine of 10 V peak.";
    case kPitchModAccuracy: {
        static const std::string text =
            std::string("High (the default) follows a modulated Pitch at every sample") + kModAccuracyChoices;
        return text.c_str();
    }
    case kLevelModAccuracy:
        return "High (the default) follows modulated levels at every sample; Low reads them once per processing "
               "block, cheaper and fine for slow changes.";
    case kSyncAccuracy: return kSyncAccuracyChoices;
    case kActive: return "Switches the oscillator on. OFF by default: silent and costing nothing until it is set ON.";
    case kPitchMode: {
        static const std::string text = std::string("How Pitch is read") + kPitchModeChoices;
        return text.c_str();
    }
    case kFreqLimit: {
        static const std::string text =
            std::string("While Limit Freq? is ON, harmonics above this frequency are silenced, counted from the pitch "
                        "to the nearest semitone; it is read when it changes, not followed while modulated.") +
            kLimitAndRate;
        return text.c_str();
    }
    case kLimitFreq: return kLimitSwitch;
    case kSoundQuality:
        return "The size of the sine table the harmonics are read from: Normal (the default, 1024 steps) or High "
               "(8192 steps, less noise in the upper band, a little more CPU); few hear the difference. It is one "
               "setting for every spectral_osc8 in the process (every instance in a SynthEdit project or a plug-in "
               "host): a change on any instance changes all of them, so drive them all from one list control. An "
               "instance opened at a new sample rate sets it back to Normal.";
    case kZeroLevel:
        return "No plug and nothing to set: a buffer of zeros the module borrows from the host for the harmonics "
               "it removes.";
    case kActiveHarmonics:
        return "How many harmonics play, from the fundamental up, 1 to 8: fewer make a simple low-pass filter. "
               "Default 8, all of them.";
    default: return nullptr;
    }
}

}  // namespace spectral_osc8
