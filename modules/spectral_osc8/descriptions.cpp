// What each pin of the spectral oscillator does, for a musician: the texts our hosts show
// beside the pin table (the guide, `modhost info`, the LV2 ports' comments). Panel units.
#include "modules/spectral_osc8/spectral_osc8.h"
#include "pitch/pin_texts.h"

namespace spectral_osc8 {

// Maps a pin index to its help text. The level pins are tested first because their indices form
// one run, with Level 1 answered apart as its text describes the fundamental; a switch answers for
// the other pins, and an index that names no pin gets null. Defaults and choices quoted here
// repeat those declared in getPinProperties, so the two have to change together.
const char* Module::describePin(int32_t index) {
    if (index == kLevel1)
        return "The level of the fundamental: 10 gives it 10 V peak, a negative level inverts it, and it may be "
               "modulated at audio rate. No default: an unwired level is 0, so raise at least one level to hear "
               "anything.";
    if (index > kLevel1 && index < kLevel1 + kHarmonics)
        return "The level of the harmonic the pin is numbered after (Level 3: three times the pitch), as Level 1 "
               "for the fundamental: 10 gives it 10 V peak. No default: unwired it is 0.";
    switch (index) {
    case kPitch:
        return "The pitch of the fundamental, read as Pitch Mode says." ZR_PITCH_UNITS
               " It may be modulated at audio rate (vibrato, FM).";
    // The render loop adds this input to a phase counted in cycles, so a sample of 1.0, shown as
    // 10, is one cycle: 2.5 on the panel is 0.25, entry 256 of the 1024-step table.
    case kPhase:
        return "A phase offset of the whole wave, 10 being one cycle of the fundamental: modulate it at audio "
               "rate for phase modulation. Default 0.";
    case kSync:
        return "Hard sync: each time this input rises from 0 V or below to above 0 V the tone restarts its cycle. "
               "Unwired it does nothing.";
    case kWaveOut:
        return "The sum of the eight harmonics at their levels: Level 1 at 10 alone gives a sine of 10 V peak.";
    case kPitchModAccuracy:
        return "High (the default) follows a modulated Pitch at every sample" ZR_MOD_ACCURACY_CHOICES;
    case kLevelModAccuracy:
        return "High (the default) follows modulated levels at every sample; Low reads them once per processing "
               "block, cheaper and fine for slow changes.";
    case kSyncAccuracy: return ZR_SYNC_ACCURACY_CHOICES;
    case kActive: return "Switches the oscillator on. OFF by default: silent and costing nothing until it is set ON.";
    case kPitchMode: return "How Pitch is read" ZR_PITCH_MODE_CHOICES;
    case kFreqLimit:
        // The semitone rounding belongs to Oct mode; Hz and Khz modes use the pitch as it is. A
        // limit of 20000 over a fundamental of 5000 Hz gives 4, so harmonics 1 to 4 stay, the one
        // exactly at the limit included.
        return "While Limit Freq? is ON, harmonics above this frequency are silenced, counted from the pitch to the "
               "nearest semitone; it is read when it changes, not followed while modulated." ZR_LIMIT_AND_RATE;
    case kLimitFreq: return ZR_LIMIT_SWITCH;
    case kSoundQuality:
        return "The size of the sine table the harmonics are read from: Normal (the default, 1024 steps) or High "
               "(8192 steps, less noise in the upper band, a little more CPU); few hear the difference. It is one "
               "setting for every spectral_osc8 in the process (every instance in a SynthEdit project or a plug-in "
               "host): a change on any instance changes all of them, so drive them all from one list control. An "
               "instance opened at a new sample rate sets it back to Normal.";
    case kZeroLevel:
        return "No plug and nothing to set: a buffer of zeros the module borrows from the host for the harmonics "
               "it removes.";
    // The smaller of this count and the one the frequency limit allows wins: at 6, with a limit
    // that leaves 4, four harmonics play.
    case kActiveHarmonics:
        return "How many harmonics play, from the fundamental up, 1 to 8: fewer make a simple low-pass filter. "
               "Default 8, all of them.";
    default: return nullptr;
    }
}

}  // namespace spectral_osc8
