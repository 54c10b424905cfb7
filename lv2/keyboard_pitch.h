// What a note does to an oscillator's pitch, as a keyboard's CV adds to the oscillator's knob:
// in "Oct" mode the transposition adds to the knob's volts (1 V per octave), in "Khz" and
// "Hz" mode it multiplies the knob's frequency. Formed in double and rounded once to the
// sample value, as modhost turns a timeline's panel value into samples (a tenth of it), so
// that a note and the same pitch typed as a timeline give the same samples.
#ifndef LV2_KEYBOARD_PITCH_H
#define LV2_KEYBOARD_PITCH_H

#include <cmath>

namespace bridge {

// The pitch input's sample value for a knob at `panelVolts` transposed by `semitones`.
inline float keyboardPitch(double panelVolts, double semitones, bool octaveMode) {
    const double volts = octaveMode ? panelVolts + semitones / 12.0 : panelVolts * std::exp2(semitones / 12.0);
    return static_cast<float>(volts / 10.0);
}

}  // namespace bridge

#endif
