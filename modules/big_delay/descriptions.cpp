// What each pin of the big delay does, for a musician: the texts our hosts show beside the pin
// table (the guide, `modhost info`, the LV2 ports' comments). Panel units.
#include "modules/big_delay/big_delay.h"

namespace big_delay {

// Maps a pin index to a string literal, so the pointer stays valid for the program's life and is
// never freed. The cases match those of getPinProperties; a number quoted here must change with
// the table or formula behind it.
const char* Module::describePin(int32_t index) {
    switch (index) {
    case kAudioIn: return "The signal to delay, in volts.";
    // In sample values panel 1.000 is 0.1: at 48 kHz Time(s) scales by 480000, giving 48000
    // samples, one second.
    case kDelayTime:
        return "The delay, in the unit Time Mode chooses: seconds in Time(s) (the default, so the default 1.000 is "
               "one second; up to 174 s), milliseconds in Time(ms) (1.000 is 1 ms: short echoes, flanging, "
               "combs), or samples in Samples (1.000 is one sample). Modulated Time glides through a moving "
               "delay between samples; Static Time follows it once per block, in whole samples.";
    // Panel 5 is a loop gain of 0.5. The kernel clamps the gain to -1..1, so values beyond 10 act
    // as 10.
    case kFeedback:
        return "How much of each echo goes round again, 10 being all of it: 5 makes every repeat half as loud "
               "(6 dB down), 10 without damping repeats for ever, a negative value inverts each repeat. Default 0: "
               "one echo.";
    // The filter sits after the output tap, so the first echo is undamped. At 10 the coefficient
    // is 1 and the filter holds its previous state.
    case kDamping:
        return "A low-pass filter in the feedback path, 0 (the default, none) to 10: the higher, the duller each "
               "repeat comes back. It acts only with feedback.";
    case kMode:
        return "Modulated Time (the default) reads between samples, so a moving Delay_Time glides smoothly "
               "(flanger, chorus); Static Time reads whole samples, exact and a little cheaper, and follows a "
               "moving Delay_Time only once per block.";
    // 2^23 floats of 4 bytes make 32 MiB. The steps compare strictly, so 48 kHz still takes 32 MiB
    // and 88.2 kHz takes 64.
    case kActive:
        return "Switches the delay on: ON takes the delay memory (32 MiB at rates up to 48 kHz, twice that for "
               "each doubling of the rate) and starts from silence; OFF frees it and outputs silence, so switching "
               "off and on clears the echoes. The module starts OFF (the LV2 plug-in ON, to work as an insert).";
    case kDlyOut:
        return "The delayed signal alone, without the dry input: mix the two yourself (with vol_add, say). The "
               "LV2 plug-in adds the dry signal at its Dry Level.";
    // 2^23 samples at 48 kHz last 174.76 s, shown rounded down.
    case kMaxDelay:
        return "Shows the longest delay, 174 s, which the memory holds at every rate up to 384 kHz; nothing to set.";
    case kTimeMode:
        return "The unit of Delay_Time: Time(s) seconds (the default), Time(ms) milliseconds, or Samples, which "
               "does not follow the sample rate (the same setting is a longer time at a lower rate).";
    // At 48 kHz with a one-second delay the wait is 12000 + 48000 = 60000 samples, restarted by
    // any block that is not silent.
    case kSleepMode:
        return "ON lets the delay rest, costing nothing, once Audio_In is a steady 0 V (a switched-off or resting "
               "module before it) and the echoes have died away for a quarter second plus the delay; any input's "
               "change wakes it. OFF (the default) keeps it running.";
    case kMonoMode:
        return "For polyphonic patches, wired from MIDI to CV's Mono Mode: Off (the default) lets every new gate "
               "on Midi_to_CV:Gate clear the echoes; On only the first gate after the voice wakes, so legato notes "
               "of a mono voice keep them.";
    case kGate:
        return "For polyphonic patches, wired from MIDI to CV's Gate: each new note (the gate above 0 V) clears the "
               "delay memory, so that a reused voice does not replay the last note's echoes. Unwired it does "
               "nothing.";
    // An index outside the table yields null, which callers must test before use.
    default: return nullptr;
    }
}

}  // namespace big_delay
